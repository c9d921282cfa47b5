/*
 * Runs a modal editor for one card template. m_layout is the working copy that the canvas, the
 * element panel, the card panel and the toolbar buttons all change in place, and m_saved is the
 * copy last written, which isModified compares against. Each edit path copies the layout, changes
 * it and passes the copy to recordEdit, which pushes a LayoutCommand holding both whole layouts,
 * resizes the canvas and refills the panels. Undo and redo hand a stored layout to setLayoutState.
 * refreshPanel sets m_refreshing while it writes the widgets, so the change signals this causes
 * are not taken as edits. Closing asks whether to save, and saving refuses fields that are missing
 * from the list the dialog was given.
 */
#include "carddesigner.h"

#include "cardcanvas.h"

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "core/userfiles.h"
#include "ui/widgets/filechooser.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

namespace marcora::ui {

using reports::CardElement;
using reports::CardTemplate;

// One change of the layout, kept as the layout before and after it.
class LayoutCommand : public QUndoCommand
{
public:
    LayoutCommand(CardDesigner* d, const CardTemplate& before, const CardTemplate& after, const QString& what)
        : QUndoCommand(what), m_d(d), m_before(before), m_after(after)
    {
    }
    // Puts back the whole layout as it was before the change.
    void undo() override { m_d->setLayoutState(m_before); }
    void redo() override
    {
        // The change is already made when the command is pushed.
        if (m_first) {
            // QUndoStack::push calls redo at once, while the layout already holds the after state,
            // so only later redos copy m_after back.
            m_first = false;
            return;
        }
        m_d->setLayoutState(m_after);
    }

private:
    CardDesigner* m_d;
    CardTemplate m_before;
    CardTemplate m_after;
    bool m_first = true;
};

namespace {

struct PageSize
{
    const char* name;
    qreal w;
    qreal h;
};
// Sheet sizes in points. refreshPanel matches the template's pageSize against them, and cmb_Page
// writes them to it; the list order gives the combo indices 0–2.
const PageSize kPages[] = {{"Carta", 612, 792}, {"A4", 595.28, 841.89}, {"Oficio", 612, 1008}};

// The template keeps points; cards are measured with a ruler, so places and sizes are shown and
// typed in millimetres. Font sizes and line widths stay in points, as printers name them.
constexpr qreal kPointsPerMm = 72.0 / 25.4;

// Example: 85.6 mm is 85.6 × 72 / 25.4 ≈ 242.6 points; toMm reverses it.
qreal toMm(qreal points)
{
    return points / kPointsPerMm;
}

qreal toPoints(qreal mm)
{
    return mm * kPointsPerMm;
}

// One decimal. Keyboard tracking is off, so valueChanged fires once typing ends with Enter or a
// focus change, not on each key; typing "12" makes one edit, not two.
QDoubleSpinBox* spin(QWidget* parent, const char* name, qreal min, qreal max, const QString& unit, qreal step)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setDecimals(1);
    s->setSingleStep(step);
    s->setSuffix(unit);
    s->setKeyboardTracking(false);
    return s;
}

// Limits in millimetres.
QDoubleSpinBox* millimetres(QWidget* parent, const char* name, qreal min, qreal max)
{
    // The arrows step by half a millimetre.
    return spin(parent, name, min, max, QStringLiteral(" mm"), 0.5);
}

// Where a new element does not cover one already there: moved down and right in small steps while
// its corner is on another's.
QRectF freePlace(QRectF rect, const QList<CardElement>& items)
{
    // The step is 3 mm ≈ 8.5 points. A corner counts as taken when another element's top-left lies
    // within half a step of it on both axes.
    const qreal step = toPoints(3);
    // Example: a Text element added at (8, 8) where another already sits moves to about (16.5,
    // 16.5). After 40 tries the shifted rect is returned, taken or not.
    for (int tries = 0; tries < 40; ++tries) {
        bool taken = false;
        for (const CardElement& e : items)
            if (qAbs(e.rect.left() - rect.left()) < step / 2 && qAbs(e.rect.top() - rect.top()) < step / 2)
                taken = true;
        if (!taken)
            break;
        rect.translate(step, step);
    }
    return rect;
}

QToolButton* tool(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// The layout arrives twice: m_layout is what gets edited, and m_saved stays as the baseline for
// isModified until the next save.
CardDesigner::CardDesigner(const QString& templatePath, const CardTemplate& layout,
                           const QList<reports::CardRow>& rows, const QStringList& fields,
                           core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_path(templatePath), m_layout(layout), m_saved(layout), m_rows(rows),
      m_fields(fields), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_ReportDesigner"));
    setWindowTitle(QStringLiteral("Edición de Reporte"));
    setModal(true);
    setSizeGripEnabled(true);
    // Created before the tool bars, whose undo and redo buttons connect to it.
    m_undo = new QUndoStack(this);

    // Built in the order the keyboard walks them: tools, card, side panels, buttons.
    auto* lay = new QVBoxLayout(this);
    // The order also matters for setup: buildToolBars creates m_zoomBox, which buildCard connects
    // to the canvas, and updatePreview and refreshPanel below need every panel widget to exist.
    buildToolBars(lay);
    auto* middle = new QHBoxLayout;
    middle->addWidget(buildCard(), 1);
    middle->addWidget(buildSidePanels());
    lay->addLayout(middle, 1);
    lay->addLayout(buildButtons());

    // Chooses the preview row, then fills both panels from the layout with nothing selected.
    updatePreview();
    refreshPanel();
    resize(1100, 680);
}

void CardDesigner::buildToolBars(QVBoxLayout* lay)
{
    // Elements, editing and file on the first row.
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    const struct
    {
        const char* name;
        const char* text;
        CardElement::Type type;
    } adds[] = {{"btn_AddText", "Texto", CardElement::Type::Text},
                {"btn_AddBarcode", "Código de barras", CardElement::Type::Barcode},
                {"btn_AddPhoto", "Fotografía", CardElement::Type::Photo},
                {"btn_AddImage", "Imagen", CardElement::Type::Image},
                {"btn_AddLine", "Línea", CardElement::Type::Line},
                {"btn_AddFrame", "Marco", CardElement::Type::Frame}};
    bar->addWidget(new QLabel(QStringLiteral("Agregar:"), this));
    for (const auto& a : adds) {
        auto* b = tool(this, a.name, QString::fromUtf8(a.text),
                       QStringLiteral("Agregar ") + QString::fromUtf8(a.text));
        const CardElement::Type type = a.type;
        // The type is copied into each lambda, so every button adds its own kind of element.
        connect(b, &QToolButton::clicked, this, [this, type] { addElement(type); });
        bar->addWidget(b);
    }
    bar->addSpacing(10);
    auto* del = tool(this, "btn_Delete", QStringLiteral("Eliminar"),
                     QStringLiteral("Eliminar lo seleccionado (Supr)"));
    auto* undo = tool(this, "btn_Undo", QStringLiteral("Deshacer"), QStringLiteral("Deshacer (Ctrl+Z)"));
    auto* redo = tool(this, "btn_Redo", QStringLiteral("Rehacer"), QStringLiteral("Rehacer (Ctrl+Y)"));
    bar->addWidget(del);
    bar->addWidget(undo);
    bar->addWidget(redo);
    bar->addStretch(1);
    connect(del, &QToolButton::clicked, this, &CardDesigner::deleteSelected);
    connect(undo, &QToolButton::clicked, m_undo, &QUndoStack::undo);
    connect(redo, &QToolButton::clicked, m_undo, &QUndoStack::redo);
    connect(m_undo, &QUndoStack::canUndoChanged, undo, &QToolButton::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, redo, &QToolButton::setEnabled);
    // Both start disabled: the stack is empty and emits no change signal before its first push.
    undo->setEnabled(false);
    redo->setEnabled(false);

    // Alignment and zoom on a second row, so the designer fits a small screen.
    auto* bar2 = new QHBoxLayout;
    bar2->setSpacing(2);
    bar2->addWidget(new QLabel(QStringLiteral("Alinear:"), this));
    const struct
    {
        const char* name;
        const char* text;
        const char* tip;
    } aligns[] = {{"btn_AlignLeft", "Izq.", "Alinear a la izquierda del primero seleccionado"},
                  {"btn_AlignRight", "Der.", "Alinear a la derecha del primero seleccionado"},
                  {"btn_AlignTop", "Arriba", "Alinear arriba del primero seleccionado"},
                  {"btn_AlignBottom", "Abajo", "Alinear abajo del primero seleccionado"},
                  {"btn_CenterH", "Centrar", "Centrar en el ancho de la credencial"}};
    for (int i = 0; i < 5; ++i) {
        auto* b =
            tool(this, aligns[i].name, QString::fromUtf8(aligns[i].text), QString::fromUtf8(aligns[i].tip));
        // The loop index is the case alignSelected switches on: 0–3 align to the first selected
        // element, and 4 centres on the card.
        connect(b, &QToolButton::clicked, this, [this, i] { alignSelected(i); });
        bar2->addWidget(b);
    }
    bar2->addStretch(1);
    auto* zoomLabel = new QLabel(QStringLiteral("&Zoom"), this);
    bar2->addWidget(zoomLabel);
    m_zoomBox = new QSpinBox(this);
    m_zoomBox->setObjectName(QStringLiteral("spn_Zoom"));
    // 50–400 % lies inside the 25–800 % the canvas accepts; the start value matches the zoom
    // buildCard gives the canvas.
    m_zoomBox->setRange(50, 400);
    m_zoomBox->setSingleStep(25);
    m_zoomBox->setSuffix(QStringLiteral(" %"));
    m_zoomBox->setValue(200);
    zoomLabel->setBuddy(m_zoomBox);
    bar2->addWidget(m_zoomBox);

    lay->addLayout(bar);
    lay->addLayout(bar2);
}

QWidget* CardDesigner::buildCard()
{
    m_canvas = new CardCanvas;
    // The canvas edits m_layout in place through this pointer, so its drags and keys change the
    // designer's own layout before edited is emitted.
    m_canvas->setLayoutRef(&m_layout);
    m_canvas->setZoom(200);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pnl_Card"));
    scroll->setWidget(m_canvas);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setBackgroundRole(QPalette::Dark);
    // Zoom changes go straight to the canvas and make no undo step.
    connect(m_zoomBox, &QSpinBox::valueChanged, m_canvas, &CardCanvas::setZoom);
    connect(m_canvas, &CardCanvas::selectionChanged, this, &CardDesigner::refreshPanel);
    // Every canvas change (drag, resize, nudge or Delete key) is recorded under the label "Mover".
    connect(m_canvas, &CardCanvas::edited, this,
            [this](const CardTemplate& before) { recordEdit(before, QStringLiteral("Mover")); });
    return scroll;
}

QWidget* CardDesigner::buildSidePanels()
{
    auto* side = new QVBoxLayout;
    side->addWidget(buildElementPanel());
    side->addWidget(buildCardPanel());
    side->addWidget(buildPreviewPanel());
    side->addStretch(1);
    auto* sideWidget = new QWidget;
    sideWidget->setLayout(side);
    // The panels are taller than a small screen: they scroll, the buttons below stay in sight.
    auto* sideScroll = new QScrollArea(this);
    sideScroll->setObjectName(QStringLiteral("pnl_Properties"));
    sideScroll->setWidget(sideWidget);
    sideScroll->setWidgetResizable(true);
    sideScroll->setFrameShape(QFrame::NoFrame);
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum width is the panels' width plus a vertical scroll bar, so turning the horizontal
    // bar off does not clip them.
    sideScroll->setMinimumWidth(sideWidget->sizeHint().width() +
                                sideScroll->verticalScrollBar()->sizeHint().width());
    return sideScroll;
}

QGroupBox* CardDesigner::buildElementPanel()
{
    m_elementGroup = new QGroupBox(QStringLiteral(" Elemento "), this);
    m_elementGroup->setObjectName(QStringLiteral("grp_Element"));
    auto* ef = new QFormLayout(m_elementGroup);
    cmb_Field = new QComboBox(m_elementGroup);
    cmb_Field->setObjectName(QStringLiteral("cmb_Field"));
    // Empty data marks fixed text; refreshPanel enables the text box only when the element's field
    // is empty.
    cmb_Field->addItem(QStringLiteral("(Texto fijo)"), QString());
    for (const QString& f : m_fields)
        cmb_Field->addItem(f, f);
    m_text = new QLineEdit(m_elementGroup);
    m_text->setObjectName(QStringLiteral("txt_Text"));
    m_prefix = new QLineEdit(m_elementGroup);
    m_prefix->setObjectName(QStringLiteral("txt_Prefix"));
    m_sizeBox = new QDoubleSpinBox(m_elementGroup);
    m_sizeBox->setObjectName(QStringLiteral("spn_Size"));
    m_sizeBox->setRange(3, 72);
    m_sizeBox->setDecimals(1);
    m_sizeBox->setSuffix(QStringLiteral(" pt"));
    m_sizeBox->setKeyboardTracking(false);
    m_boldCheck = new QCheckBox(QStringLiteral("&Negrita"), m_elementGroup);
    m_boldCheck->setObjectName(QStringLiteral("chk_Bold"));
    cmb_Align = new QComboBox(m_elementGroup);
    cmb_Align->setObjectName(QStringLiteral("cmb_Align"));
    cmb_Align->addItem(QStringLiteral("Izquierda"), int(Qt::AlignLeft));
    cmb_Align->addItem(QStringLiteral("Centro"), int(Qt::AlignHCenter));
    cmb_Align->addItem(QStringLiteral("Derecha"), int(Qt::AlignRight));
    cmb_Fit = new QComboBox(m_elementGroup);
    cmb_Fit->setObjectName(QStringLiteral("cmb_Fit"));
    cmb_Fit->addItem(QStringLiteral("Recortar al marco"));
    cmb_Fit->addItem(QStringLiteral("Reducir hasta que quepa"));
    // Negative values are accepted for both place and size.
    m_xBox = millimetres(m_elementGroup, "spn_X", -350, 700);
    m_yBox = millimetres(m_elementGroup, "spn_Y", -350, 700);
    m_wBox = millimetres(m_elementGroup, "spn_W", -350, 700);
    m_hBox = millimetres(m_elementGroup, "spn_H", -350, 700);
    m_penBox = spin(m_elementGroup, "spn_Pen", 0.1, 20, QStringLiteral(" pt"), 0.1);
    m_imageButton = new QPushButton(QStringLiteral("&Cargar imagen..."), m_elementGroup);
    m_imageButton->setObjectName(QStringLiteral("btn_Image"));
    ef->addRow(QStringLiteral("&Campo:"), cmb_Field);
    ef->addRow(QStringLiteral("&Texto:"), m_text);
    ef->addRow(QStringLiteral("&Prefijo:"), m_prefix);
    ef->addRow(QStringLiteral("&Tamaño:"), m_sizeBox);
    ef->addRow(QString(), m_boldCheck);
    ef->addRow(QStringLiteral("A&lineación:"), cmb_Align);
    ef->addRow(QStringLiteral("Nombres &largos:"), cmb_Fit);
    ef->addRow(QStringLiteral("&X:"), m_xBox);
    ef->addRow(QStringLiteral("&Y:"), m_yBox);
    ef->addRow(QStringLiteral("&Ancho:"), m_wBox);
    ef->addRow(QStringLiteral("Al&to:"), m_hBox);
    ef->addRow(QStringLiteral("&Grosor:"), m_penBox);
    ef->addRow(QString(), m_imageButton);

    // Each edit is one undoable change of the selected elements.
    connect(cmb_Field, &QComboBox::activated, this, [this] {
        // activated fires only on a user's choice. The valueChanged and toggled signals below also
        // fire when refreshPanel sets values, and editSelected drops those through m_refreshing.
        const QString f = cmb_Field->currentData().toString();
        editSelected([f](CardElement& e) { e.field = f; }, QStringLiteral("Campo"));
    });
    connect(m_text, &QLineEdit::editingFinished, this, [this] {
        const QString t = m_text->text();
        editSelected([t](CardElement& e) { e.text = t; }, QStringLiteral("Texto"));
    });
    connect(m_prefix, &QLineEdit::editingFinished, this, [this] {
        const QString t = m_prefix->text();
        editSelected([t](CardElement& e) { e.prefix = t; }, QStringLiteral("Prefijo"));
    });
    connect(m_sizeBox, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editSelected([v](CardElement& e) { e.size = v; }, QStringLiteral("Tamaño"));
    });
    connect(m_boldCheck, &QCheckBox::toggled, this,
            [this](bool v) { editSelected([v](CardElement& e) { e.bold = v; }, QStringLiteral("Negrita")); });
    connect(cmb_Align, &QComboBox::activated, this, [this] {
        const int a = cmb_Align->currentData().toInt();
        editSelected([a](CardElement& e) { e.align = a; }, QStringLiteral("Alineación"));
    });
    connect(cmb_Fit, &QComboBox::activated, this, [this](int i) {
        // Index 1 is "Reducir hasta que quepa", which sets shrink; index 0 clears it.
        editSelected([i](CardElement& e) { e.shrink = i == 1; }, QStringLiteral("Nombres largos"));
    });
    connect(m_xBox, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // The value goes to every selected element: X = 10 mm puts each left edge at about 28.3
        // points and keeps each width. The width box in turn keeps the left edge.
        editSelected([v](CardElement& e) { e.rect.moveLeft(toPoints(v)); }, QStringLiteral("X"));
    });
    connect(m_yBox, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editSelected([v](CardElement& e) { e.rect.moveTop(toPoints(v)); }, QStringLiteral("Y"));
    });
    connect(m_wBox, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editSelected([v](CardElement& e) { e.rect.setWidth(toPoints(v)); }, QStringLiteral("Ancho"));
    });
    connect(m_hBox, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editSelected([v](CardElement& e) { e.rect.setHeight(toPoints(v)); }, QStringLiteral("Alto"));
    });
    connect(m_penBox, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { editSelected([v](CardElement& e) { e.pen = v; }, QStringLiteral("Grosor")); });
    connect(m_imageButton, &QPushButton::clicked, this, &CardDesigner::chooseImage);
    return m_elementGroup;
}

QGroupBox* CardDesigner::buildCardPanel()
{
    auto* grpCard = new QGroupBox(QStringLiteral(" Credencial y hoja "), this);
    grpCard->setObjectName(QStringLiteral("grp_Card"));
    auto* cf = new QFormLayout(grpCard);
    m_cardWBox = millimetres(grpCard, "spn_CardW", 7, 350);
    m_cardHBox = millimetres(grpCard, "spn_CardH", 7, 350);
    m_columnsBox = new QSpinBox(grpCard);
    m_columnsBox->setObjectName(QStringLiteral("spn_Columns"));
    m_columnsBox->setRange(1, 50);
    m_rowsBox = new QSpinBox(grpCard);
    m_rowsBox->setObjectName(QStringLiteral("spn_Rows"));
    m_rowsBox->setRange(1, 100);
    m_gapXBox = millimetres(grpCard, "spn_GapX", 0, 175);
    m_gapYBox = millimetres(grpCard, "spn_GapY", 0, 175);
    m_marginXBox = millimetres(grpCard, "spn_MarginX", 0, 175);
    m_marginYBox = millimetres(grpCard, "spn_MarginY", 0, 175);
    cmb_Page = new QComboBox(grpCard);
    cmb_Page->setObjectName(QStringLiteral("cmb_Page"));
    for (const PageSize& p : kPages)
        cmb_Page->addItem(QString::fromUtf8(p.name));
    cmb_Page->addItem(QStringLiteral("Otro"));
    m_frameCheck = new QCheckBox(QStringLiteral("Dibujar el &contorno"), grpCard);
    m_frameCheck->setObjectName(QStringLiteral("chk_Frame"));
    cf->addRow(QStringLiteral("Ancho:"), m_cardWBox);
    cf->addRow(QStringLiteral("Alto:"), m_cardHBox);
    cf->addRow(QStringLiteral("Columnas:"), m_columnsBox);
    cf->addRow(QStringLiteral("Renglones:"), m_rowsBox);
    cf->addRow(QStringLiteral("Separación horiz.:"), m_gapXBox);
    cf->addRow(QStringLiteral("Separación vert.:"), m_gapYBox);
    cf->addRow(QStringLiteral("Margen izquierdo:"), m_marginXBox);
    cf->addRow(QStringLiteral("Margen superior:"), m_marginYBox);
    cf->addRow(QStringLiteral("Hoja:"), cmb_Page);
    cf->addRow(QString(), m_frameCheck);

    // A change the panel makes while showing the layout is no edit.
    auto card = [this](const std::function<void(CardTemplate&)>& change) {
        // Same guard as editSelected. Only a real difference is pushed, so setting a box to the
        // value it already had makes no undo step.
        if (m_refreshing)
            return;
        const CardTemplate before = m_layout;
        change(m_layout);
        if (!(before == m_layout))
            recordEdit(before, QStringLiteral("Credencial"));
    };
    connect(m_cardWBox, &QDoubleSpinBox::valueChanged, this,
            [card](double v) { card([v](CardTemplate& t) { t.cardSize.setWidth(toPoints(v)); }); });
    connect(m_cardHBox, &QDoubleSpinBox::valueChanged, this,
            [card](double v) { card([v](CardTemplate& t) { t.cardSize.setHeight(toPoints(v)); }); });
    connect(m_columnsBox, &QSpinBox::valueChanged, this,
            [card](int v) { card([v](CardTemplate& t) { t.columns = v; }); });
    connect(m_rowsBox, &QSpinBox::valueChanged, this,
            [card](int v) { card([v](CardTemplate& t) { t.rows = v; }); });
    connect(m_gapXBox, &QDoubleSpinBox::valueChanged, this,
            [card](double v) { card([v](CardTemplate& t) { t.gapX = toPoints(v); }); });
    connect(m_gapYBox, &QDoubleSpinBox::valueChanged, this,
            [card](double v) { card([v](CardTemplate& t) { t.gapY = toPoints(v); }); });
    connect(m_marginXBox, &QDoubleSpinBox::valueChanged, this,
            [card](double v) { card([v](CardTemplate& t) { t.marginX = toPoints(v); }); });
    connect(m_marginYBox, &QDoubleSpinBox::valueChanged, this,
            [card](double v) { card([v](CardTemplate& t) { t.marginY = toPoints(v); }); });
    connect(m_frameCheck, &QCheckBox::toggled, this,
            [card](bool v) { card([v](CardTemplate& t) { t.frame = v; }); });
    connect(cmb_Page, &QComboBox::activated, this, [card](int i) {
        // "Otro" (index 3) leaves pageSize as it is; refreshPanel selects it when the size matches
        // no listed sheet.
        if (i < 3)
            card([i](CardTemplate& t) { t.pageSize = QSizeF(kPages[i].w, kPages[i].h); });
    });
    return grpCard;
}

QGroupBox* CardDesigner::buildPreviewPanel()
{
    auto* grpPreview = new QGroupBox(QStringLiteral(" Vista previa "), this);
    auto* pv = new QVBoxLayout(grpPreview);
    m_previewCheck = new QCheckBox(QStringLiteral("Mostrar los datos del &empleado:"), grpPreview);
    m_previewCheck->setObjectName(QStringLiteral("chk_Preview"));
    cmb_Employee = new QComboBox(grpPreview);
    cmb_Employee->setObjectName(QStringLiteral("cmb_Employee"));
    for (const reports::CardRow& r : m_rows)
        cmb_Employee->addItem(r.value(QStringLiteral("Numero de Tarjeta"))
                                  .remove(QRegularExpression(QStringLiteral("^0+(?=.)"))) +
                              QStringLiteral(" - ") + r.value(QStringLiteral("Nombre Completo")));
    // With no rows the preview cannot be turned on, and the canvas shows field names.
    m_previewCheck->setEnabled(!m_rows.isEmpty());
    m_previewCheck->setChecked(!m_rows.isEmpty());
    pv->addWidget(m_previewCheck);
    pv->addWidget(cmb_Employee);
    connect(m_previewCheck, &QCheckBox::toggled, this, &CardDesigner::updatePreview);
    // Combo index i picks m_rows[i], since entries were added in row order.
    connect(cmb_Employee, &QComboBox::currentIndexChanged, this, &CardDesigner::updatePreview);
    return grpPreview;
}

QHBoxLayout* CardDesigner::buildButtons()
{
    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("&Guardar"), this);
    saveButton->setObjectName(QStringLiteral("btn_Save"));
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    auto* pathLabel = new QLabel(m_path, this);
    pathLabel->setObjectName(QStringLiteral("lbl_Path"));
    pathLabel->setToolTip(m_path);
    // A deep folder must not widen the window past the screen.
    pathLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    buttons->addWidget(pathLabel, 1);
    buttons->addWidget(saveButton);
    buttons->addWidget(close);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    // Close goes through the overridden reject, which asks about unsaved changes first.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Standard platform sequences, active while the dialog's window is active.
    new QShortcut(QKeySequence::Undo, this, [this] { m_undo->undo(); });
    new QShortcut(QKeySequence::Redo, this, [this] { m_undo->redo(); });
    new QShortcut(QKeySequence::Save, this, [this] { save(); });
    return buttons;
}

void CardDesigner::deleteSelected()
{
    // The same removal as the canvas's Delete key: from the highest index down, with the selection
    // cleared before recordEdit so that refreshPanel reads no removed index.
    QList<int> sel = m_canvas->selection();
    if (sel.isEmpty())
        return;
    const CardTemplate before = m_layout;
    std::sort(sel.begin(), sel.end(), std::greater<int>());
    for (int i : sel)
        m_layout.items.removeAt(i);
    m_canvas->setSelection({});
    recordEdit(before, QStringLiteral("Eliminar"));
}

bool CardDesigner::isModified() const
{
    // Compares with the last saved layout rather than the undo stack's clean state, so undoing
    // back to the saved layout also counts as unmodified.
    return !(m_layout == m_saved);
}

void CardDesigner::setLayoutState(const CardTemplate& layout)
{
    // Called by undo and redo. Selected indices past the new end are dropped: undoing an add
    // removes the last element, and its index goes with it.
    m_layout = layout;
    QList<int> sel;
    for (int i : m_canvas->selection())
        if (i < m_layout.items.size())
            sel << i;
    m_canvas->setSelection(sel);
    m_canvas->setZoom(m_canvas->zoom()); // the card size may have changed
    refreshPanel();
}

void CardDesigner::recordEdit(const CardTemplate& before, const QString& what)
{
    // m_layout already holds the change, so the command stores it as the after state.
    m_undo->push(new LayoutCommand(this, before, m_layout, what));
    // Setting the same zoom again resizes the canvas to a card size the edit may have changed.
    m_canvas->setZoom(m_canvas->zoom());
    refreshPanel();
}

void CardDesigner::applyLayout(const CardTemplate& layout, const QString& what)
{
    // Replaces the whole layout as one undo step with the given label.
    const CardTemplate before = m_layout;
    m_layout = layout;
    recordEdit(before, what);
}

void CardDesigner::addElement(CardElement::Type type)
{
    const CardTemplate before = m_layout;
    CardElement e;
    e.type = type;
    const QSizeF card = m_layout.cardSize;
    switch (type) {
    case CardElement::Type::Text:
        // Text binds to "Nombre Completo" when the field list has it and shrinks long names;
        // otherwise it is fixed text reading "Texto".
        e.field = m_fields.contains(QStringLiteral("Nombre Completo")) ? QStringLiteral("Nombre Completo")
                                                                       : QString();
        e.text = e.field.isEmpty() ? QStringLiteral("Texto") : QString();
        e.rect = QRectF(8, 8, card.width() - 16, 14);
        e.size = 9;
        e.shrink = true;
        break;
    case CardElement::Type::Barcode:
        e.field = QStringLiteral("Numero Codigo de Barras");
        // Default places are derived from the card size in points: on a 243 × 153 card the barcode
        // lands at (24.3, 104), sized 194.4 × 33.7.
        e.rect = QRectF(card.width() * 0.1, card.height() * 0.68, card.width() * 0.8, card.height() * 0.22);
        break;
    case CardElement::Type::Photo:
        e.field = QStringLiteral("Fotografía");
        e.rect = QRectF(8, 26, card.height() * 0.38, card.height() * 0.48);
        break;
    case CardElement::Type::Image:
        e.rect = QRectF(card.width() - 58, 8, 50, 30);
        break;
    case CardElement::Type::Line:
        // Height 0 makes a horizontal line across the card's middle, 8 points in from each side.
        e.rect = QRectF(8, card.height() / 2, card.width() - 16, 0);
        break;
    case CardElement::Type::Frame:
        e.rect = QRectF(4, 4, card.width() - 8, card.height() - 8);
        break;
    }
    // freePlace keeps repeated adds of one kind from landing exactly on one another.
    e.rect = freePlace(e.rect, m_layout.items);
    m_layout.items.append(e);
    // Selecting before recordEdit lets refreshPanel show the new element, and lets chooseImage
    // find it as the single selected Image.
    m_canvas->setSelection({int(m_layout.items.size()) - 1});
    recordEdit(before, QStringLiteral("Agregar"));
    if (type == CardElement::Type::Image)
        chooseImage();
}

void CardDesigner::editSelected(const std::function<void(CardElement&)>& change, const QString& what)
{
    // While refreshPanel writes the widgets, their signals arrive here and must not count as
    // edits.
    if (m_refreshing || m_canvas->selection().isEmpty())
        return;
    const CardTemplate before = m_layout;
    // The same change goes to every selected element; nothing is recorded when no element differs,
    // such as setting bold on text that is already bold.
    for (int i : m_canvas->selection())
        change(m_layout.items[i]);
    if (!(before == m_layout))
        recordEdit(before, what);
}

void CardDesigner::alignSelected(int how)
{
    const QList<int> sel = m_canvas->selection();
    if (sel.isEmpty())
        return;
    const CardTemplate before = m_layout;
    // Ctrl-click appends, so the reference is the element that was selected first.
    const QRectF first = m_layout.items[sel.first()].rect;
    for (int i : sel) {
        QRectF& r = m_layout.items[i].rect;
        switch (how) {
        case 0:
            r.moveLeft(first.left());
            break;
        case 1:
            r.moveRight(first.right());
            break;
        case 2:
            r.moveTop(first.top());
            break;
        case 3:
            r.moveBottom(first.bottom());
            break;
        default:
            // Centring: on a card 243 points wide, a box 100 wide gets its left edge at 71.5.
            r.moveLeft((m_layout.cardSize.width() - r.width()) / 2);
        }
    }
    if (!(before == m_layout))
        recordEdit(before, QStringLiteral("Alinear"));
}

void CardDesigner::chooseImage()
{
    const QList<int> sel = m_canvas->selection();
    // Acts only on exactly one selected Image element; the button and addElement both depend on
    // this check.
    if (sel.size() != 1 || m_layout.items[sel.first()].type != CardElement::Type::Image)
        return;
    const QString name = FileChooser::openFile(this, QStringLiteral("Marcora"), QStringLiteral("imagenes"),
                                               {QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.bmp *.gif)")});
    if (name.isEmpty())
        return;
    QByteArray bytes;
    QString error;
    // Kept inside the template: the file is read within the template's limit for a picture.
    if (!core::readUserFile(name, core::InputLimits::Picture / 4, bytes, error)) {
        // The reason comes from readUserFile, and the layout stays untouched.
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Only the header has to parse: an invalid size means no image format Qt can read was found in
    // the bytes.
    if (!QImageReader(&buffer).size().isValid()) {
        m_prompter.warning(QStringLiteral("Error: El archivo ") + name +
                           QStringLiteral(" no es una imagen."));
        return;
    }
    // Going through editSelected makes the picture one undo step labelled "Imagen".
    editSelected([bytes](CardElement& e) { e.image = bytes; }, QStringLiteral("Imagen"));
}

void CardDesigner::updatePreview()
{
    const int i = cmb_Employee->currentIndex();
    cmb_Employee->setEnabled(m_previewCheck->isChecked());
    // nullptr when the box is off or no row is current, so the canvas draws field names.
    m_canvas->setPreviewRow(m_previewCheck->isChecked() && i >= 0 && i < m_rows.size() ? &m_rows[i]
                                                                                       : nullptr);
}

void CardDesigner::refreshPanel()
{
    // Held for the whole refresh, because each setter below can emit a change signal that would
    // otherwise be recorded.
    m_refreshing = true;
    const QList<int> sel = m_canvas->selection();
    // True for any non-empty selection, and the panel then shows the first selected element; with
    // nothing selected, a default CardElement fills the disabled group.
    const bool one = !sel.isEmpty();
    m_elementGroup->setEnabled(one);
    const CardElement e = one ? m_layout.items[sel.first()] : CardElement();
    const bool text = e.type == CardElement::Type::Text;
    const bool bound = text || e.type == CardElement::Type::Barcode;
    cmb_Field->setEnabled(bound);
    const int fi = cmb_Field->findData(e.field);
    // A field missing from the combo falls back to entry 0, fixed text.
    cmb_Field->setCurrentIndex(fi < 0 ? 0 : fi);
    // Text can be typed only for fixed text, and a prefix only when the element is bound to a
    // field.
    m_text->setEnabled(text && e.field.isEmpty());
    m_text->setText(e.text);
    m_prefix->setEnabled(text && !e.field.isEmpty());
    m_prefix->setText(e.prefix);
    for (QWidget* w : std::initializer_list<QWidget*>{m_sizeBox, m_boldCheck, cmb_Align, cmb_Fit})
        w->setEnabled(text);
    m_sizeBox->setValue(e.size);
    m_boldCheck->setChecked(e.bold);
    cmb_Align->setCurrentIndex(qMax(0, cmb_Align->findData(e.align)));
    cmb_Fit->setCurrentIndex(e.shrink ? 1 : 0);
    m_xBox->setValue(toMm(e.rect.x()));
    m_yBox->setValue(toMm(e.rect.y()));
    m_wBox->setValue(toMm(e.rect.width()));
    m_hBox->setValue(toMm(e.rect.height()));
    m_penBox->setEnabled(e.type == CardElement::Type::Line || e.type == CardElement::Type::Frame);
    m_penBox->setValue(e.pen);
    m_imageButton->setEnabled(sel.size() == 1 && e.type == CardElement::Type::Image);

    m_cardWBox->setValue(toMm(m_layout.cardSize.width()));
    m_cardHBox->setValue(toMm(m_layout.cardSize.height()));
    m_columnsBox->setValue(m_layout.columns);
    m_rowsBox->setValue(m_layout.rows);
    m_gapXBox->setValue(toMm(m_layout.gapX));
    m_gapYBox->setValue(toMm(m_layout.gapY));
    m_marginXBox->setValue(toMm(m_layout.marginX));
    m_marginYBox->setValue(toMm(m_layout.marginY));
    m_frameCheck->setChecked(m_layout.frame);
    // A listed sheet matches within 1 point on both sides, so 595 × 842 selects A4; anything else
    // shows index 3, "Otro".
    int page = 3;
    for (int i = 0; i < 3; ++i)
        if (qAbs(m_layout.pageSize.width() - kPages[i].w) < 1 &&
            qAbs(m_layout.pageSize.height() - kPages[i].h) < 1)
            page = i;
    cmb_Page->setCurrentIndex(page);
    m_canvas->update();
    m_refreshing = false;
}

bool CardDesigner::save()
{
    // Elements bound to names the cards do not have would print empty; refuse them here.
    const QStringList unknown = m_layout.unknownFields(m_fields);
    if (!unknown.isEmpty()) {
        m_prompter.error(QStringLiteral("Error: La plantilla usa campos que no existen: ") +
                         unknown.join(QStringLiteral(", ")) + QStringLiteral(". No se ha guardado."));
        return false;
    }
    QString error;
    // On failure the error is shown and m_saved is kept, so the dialog still counts as modified.
    if (!m_layout.save(m_path, &error)) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return false;
    }
    m_saved = m_layout;
    // Marks the undo stack clean to match, while isModified keeps comparing against m_saved.
    m_undo->setClean();
    return true;
}

bool CardDesigner::confirmClose()
{
    if (!isModified())
        return true;
    switch (
        m_prompter.askYesNoCancel(QStringLiteral("La plantilla ha cambiado. ¿Desea guardar los cambios?"))) {
    case core::Prompter::Answer::Yes:
        // A failed save returns false, so the dialog stays open with the changes in place.
        return save();
    case core::Prompter::Answer::No:
        return true;
    default:
        // "Cancelar": back to the designer with the changes in place.
        return false;
    }
}

void CardDesigner::reject()
{
    // In QDialog, Escape and the window's close button also reach reject, so they ask too.
    if (confirmClose())
        QDialog::reject();
}

} // namespace marcora::ui
