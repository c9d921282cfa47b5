#pragma once

#include "reports/carddocument.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QUndoStack;
class QVBoxLayout;

namespace marcora::core {
class Prompter;
}

namespace marcora::ui {

class CardCanvas;

// "Edición de Reporte": the card designer. One card of the layout at true size and zoom; elements
// are added from the tool bar (text bound to a data field or fixed, barcode, photograph, image,
// line, frame), dragged, resized, aligned and deleted on the card and fine-tuned in the property
// panel; the card panel sets its size and how many go on a page. Undo and redo cover every
// change; the preview draws the selected employees' data. "&Guardar" writes the template file
// (the only file the designer writes) and refuses data fields that do not exist.
class CardDesigner : public QDialog
{
    Q_OBJECT
public:
    CardDesigner(const QString& templatePath, const reports::CardTemplate& layout,
                 const QList<reports::CardRow>& rows, const QStringList& fields, core::Prompter& prompter,
                 QWidget* parent = nullptr);

    const reports::CardTemplate& cardLayout() const { return m_layout; }
    CardCanvas* canvas() const { return m_canvas; }
    QUndoStack* undoStack() const { return m_undo; }
    bool isModified() const;

    // Adds an element of the type in the middle of the card and selects it.
    void addElement(reports::CardElement::Type type);
    // Writes the template file; false (message shown) when a field is unknown or writing failed.
    bool save();
    // Replaces the whole layout as one undoable change.
    void applyLayout(const reports::CardTemplate& layout, const QString& what);

protected:
    // Closing (the close box, Escape, "&Cerrar") offers to save a changed template.
    void reject() override;

private:
    friend class LayoutCommand;
    void buildToolBars(QVBoxLayout* layout);
    QWidget* buildCard();
    QWidget* buildSidePanels();
    QGroupBox* buildElementPanel();
    QGroupBox* buildCardPanel();
    QGroupBox* buildPreviewPanel();
    QHBoxLayout* buildButtons();
    void deleteSelected();
    void setLayoutState(const reports::CardTemplate& layout);
    void recordEdit(const reports::CardTemplate& before, const QString& what);
    void refreshPanel();
    void editSelected(const std::function<void(reports::CardElement&)>& change, const QString& what);
    void alignSelected(int how);
    void chooseImage();
    void updatePreview();
    bool confirmClose();

    QString m_path;
    reports::CardTemplate m_layout;
    reports::CardTemplate m_saved;
    QList<reports::CardRow> m_rows;
    QStringList m_fields;
    core::Prompter& m_prompter;
    QUndoStack* m_undo;
    CardCanvas* m_canvas;
    bool m_refreshing = false;

    QGroupBox* m_elementGroup;
    QComboBox* cmb_Field;
    QLineEdit* m_text;
    QLineEdit* m_prefix;
    QDoubleSpinBox* m_sizeBox;
    QCheckBox* m_boldCheck;
    QComboBox* cmb_Align;
    QComboBox* cmb_Fit;
    QDoubleSpinBox* m_xBox;
    QDoubleSpinBox* m_yBox;
    QDoubleSpinBox* m_wBox;
    QDoubleSpinBox* m_hBox;
    QDoubleSpinBox* m_penBox;
    QPushButton* m_imageButton;

    QDoubleSpinBox* m_cardWBox;
    QDoubleSpinBox* m_cardHBox;
    QSpinBox* m_columnsBox;
    QSpinBox* m_rowsBox;
    QDoubleSpinBox* m_gapXBox;
    QDoubleSpinBox* m_gapYBox;
    QDoubleSpinBox* m_marginXBox;
    QDoubleSpinBox* m_marginYBox;
    QComboBox* cmb_Page;
    QCheckBox* m_frameCheck;

    QCheckBox* m_previewCheck;
    QComboBox* cmb_Employee;
    QSpinBox* m_zoomBox;
};

} // namespace marcora::ui
