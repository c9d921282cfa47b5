/*
 * Builds and runs the employee editor: a tabbed form whose general and privileges pages are always
 * present, while the additional-fields page appears only when at least one field label is
 * configured, and the picture page only when the session config turns pictures on. The constructor
 * fills the three choice boxes from the lists it is given, then either loads an existing employee
 * into the fields or clears them for adding. save copies the fields into an Employee, lets
 * catalogs::Employees validate and store it, and on failure moves focus to the field the service
 * names. The picture bytes are kept in m_picture, which the open, delete, clear, show and save
 * paths share; each path that changes it calls showPicture right after.
 */
#include "employeedetailwindow.h"

#include "core/sessionstate.h"
#include "core/userfiles.h"
#include "reports/carddocument.h"
#include "ui/widgets/filechooser.h"
#include "ui/widgets/storedtext.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {

// Index 0 is always "(Ninguno)" with data 0, so the id 0 stands for no choice; chosen() depends on
// this to turn 0 back into an empty optional. The rows follow in the order given.
void fillChoices(QComboBox* box, const QList<catalogs::NamedId>& rows)
{
    box->addItem(QStringLiteral("(Ninguno)"), 0);
    for (const auto& r : rows)
        box->addItem(r.Name, r.ID);
}

// An empty id selects index 0, and so does an id not among the entries, because findData then
// returns -1. Example: an employee with department 7 when no entry has data 7 shows "(Ninguno)".
void choose(QComboBox* box, const std::optional<int>& id)
{
    const int i = id ? box->findData(*id) : 0;
    box->setCurrentIndex(i < 0 ? 0 : i);
}

// Data of zero or below gives no value, and so does data that toInt cannot convert, since it
// yields 0. Example: "(Ninguno)" gives nullopt; an entry holding 12 gives 12.
std::optional<int> chosen(const QComboBox* box)
{
    const int id = box->currentData().toInt();
    return id > 0 ? std::optional<int>(id) : std::nullopt;
}

} // namespace

EmployeeDetailWindow::EmployeeDetailWindow(core::Prompter& prompter, const catalogs::Employee* existing,
                                           const QList<catalogs::NamedId>& departments,
                                           const QList<catalogs::NamedId>& schedules,
                                           const QList<catalogs::NamedId>& overtime, QWidget* parent)
    : DetailDialog(prompter, QStringLiteral("Datos de empleado."), parent), m_addMode(existing == nullptr)
{
    const core::SessionState& s = core::session();
    setObjectName(QStringLiteral("frm_PersDetail"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("tab_Pages"));

    // "Generales"
    m_general = new QWidget(m_pages);
    m_general->setObjectName(QStringLiteral("pg_General"));
    auto* form = new QFormLayout(m_general);
    auto addRow = [&](const QString& text, QWidget* w) { addCaptionedRow(form, text, w); };
    auto* division = new QLabel(s.CurrentDivisionName, m_general);
    division->setObjectName(QStringLiteral("lbl_Division"));
    addRow(QStringLiteral("Empresa:"), division);
    // The card and payroll boxes take their maximum length from the session's digit settings, so
    // they cannot hold more digits than configured; the name boxes use the catalog's fixed limit.
    auto edit = [&](const char* name, int max) {
        auto* e = new QLineEdit(m_general);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(max);
        return e;
    };
    m_card = edit("txt_Card", s.settings.IDDigits);
    m_payroll = edit("txt_Payroll", s.settings.IDNDigits);
    m_pat = edit("txt_Pat", catalogs::Employees::kNameMax);
    m_mat = edit("txt_Mat", catalogs::Employees::kNameMax);
    m_name = edit("txt_Name", catalogs::Employees::kNameMax);
    addRow(QStringLiteral("Número &de Tarjeta:"), m_card);
    addRow(QStringLiteral("Nú&mero de Nómina:"), m_payroll);
    addRow(QStringLiteral("Apellido &Paterno:"), m_pat);
    addRow(QStringLiteral("Apellido Mat&erno:"), m_mat);
    addRow(QStringLiteral("N&ombre(s):"), m_name);
    m_department = new QComboBox(m_general);
    m_department->setObjectName(QStringLiteral("cbo_Dep"));
    fillChoices(m_department, departments);
    m_normal = new QComboBox(m_general);
    m_normal->setObjectName(QStringLiteral("cbo_Normal"));
    fillChoices(m_normal, schedules);
    m_extra = new QComboBox(m_general);
    m_extra->setObjectName(QStringLiteral("cbo_Extra"));
    fillChoices(m_extra, overtime);
    addRow(QStringLiteral("&Departamento:"), m_department);
    addRow(QStringLiteral("Ho&rario Asignado:"), m_normal);
    addRow(QStringLiteral("Tiempo &Extraordinario:"), m_extra);
    m_pages->addTab(m_general, QStringLiteral("Generales"));

    // "Privilegios"
    auto* priv = new QWidget(m_pages);
    priv->setObjectName(QStringLiteral("pg_Privileges"));
    auto* privLayout = new QVBoxLayout(priv);
    auto check = [&](const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text), priv);
        c->setObjectName(QString::fromLatin1(name));
        privLayout->addWidget(c);
        return c;
    };
    m_privEnt = check("chk_PrivEnt", "&Hora de entrada");
    m_privSal = check("chk_PrivSal", "Hora de &salida");
    m_privCheck = check("chk_PrivCheck", "Asis&tencia");
    m_privRepon = check("chk_PrivRepon", "P&uede reponer tiempo en retardo");
    privLayout->addStretch();
    m_pages->addTab(priv, QStringLiteral("Privilegios"));

    // "Adicionales": only the fields whose label is set; the form lines the boxes up right of
    // the widest label.
    bool anyAdditional = false;
    // The page is built when any label is non-blank after trimming; a label made only of spaces
    // counts as unset.
    for (const QString& name : s.config.EmpFldName)
        anyAdditional = anyAdditional || !name.trimmed().isEmpty();
    if (anyAdditional) {
        auto* add = new QWidget(m_pages);
        add->setObjectName(QStringLiteral("pg_Additional"));
        auto* addForm = new QFormLayout(add);
        // Slots with a blank label stay null in m_additional, which is why clearFields,
        // showEmployee and save test each slot before using it. Names are numbered from 01: slot 2
        // gets txt_Add03 and lbl_Add03.
        for (int i = 0; i < 5; ++i) {
            const QString label = s.config.EmpFldName[size_t(i)].trimmed();
            if (label.isEmpty())
                continue;
            auto* e = new QLineEdit(add);
            e->setObjectName(QStringLiteral("txt_Add%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            e->setMaxLength(catalogs::Employees::kAddMax);
            auto* l = new QLabel(label + QLatin1Char(':'), add);
            l->setObjectName(QStringLiteral("lbl_Add%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            l->setBuddy(e);
            addForm->addRow(l, e);
            m_additional[size_t(i)] = e;
        }
        m_pages->addTab(add, QStringLiteral("Adicionales"));
    }

    // "Fotografía"
    if (s.config.EmpPicture) {
        auto* pic = new QWidget(m_pages);
        pic->setObjectName(QStringLiteral("pg_Picture"));
        m_pictureLabel = new QLabel(pic);
        m_pictureLabel->setObjectName(QStringLiteral("img_Picture"));
        // This fixed size is also the size showPicture decodes the picture to.
        m_pictureLabel->setFixedSize(160, 180);
        m_pictureLabel->setAlignment(Qt::AlignCenter);
        m_pictureLabel->setFrameShape(QFrame::StyledPanel);
        auto* open = new QPushButton(QStringLiteral("Abrir Imagen..."), pic);
        open->setObjectName(QStringLiteral("btn_OpenPicture"));
        auto* clear = new QPushButton(QStringLiteral("E&liminar Imagen..."), pic);
        clear->setObjectName(QStringLiteral("btn_DeletePicture"));
        connect(open, &QPushButton::clicked, this, &EmployeeDetailWindow::openPicture);
        connect(clear, &QPushButton::clicked, this, &EmployeeDetailWindow::deletePicture);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(open);
        buttons->addWidget(clear);
        buttons->addStretch();
        auto* picLayout = new QHBoxLayout(pic);
        picLayout->addWidget(m_pictureLabel, 0, Qt::AlignTop);
        picLayout->addLayout(buttons);
        picLayout->addStretch();
        m_pages->addTab(pic, QStringLiteral("Fotografía"));
    }

    content()->addWidget(m_pages);
    addButtons(Buttons::OkNewCancel);
    // The "new" button is offered only when adding; in modify mode the dialog edits the one given
    // row.
    setNewAllowed(m_addMode);
    setMinimumWidth(500);

    // The full record is kept so that save, in modify mode, starts from it and keeps any fields
    // the form does not show.
    if (existing) {
        m_employee = *existing;
        showEmployee(*existing);
    } else {
        clearFields();
    }
}

// Puts every field back to an empty add-mode state; startNew also calls it after a save with
// "new". The boxes return to "(Ninguno)", the picture is dropped, and focus goes back to the card
// on the first page.
void EmployeeDetailWindow::clearFields()
{
    for (QLineEdit* e : {m_card, m_payroll, m_pat, m_mat, m_name})
        e->clear();
    for (QLineEdit* e : m_additional)
        if (e)
            e->clear();
    for (QComboBox* c : {m_department, m_normal, m_extra})
        c->setCurrentIndex(0);
    for (QCheckBox* c : {m_privEnt, m_privSal, m_privCheck, m_privRepon})
        c->setChecked(false);
    m_picture.clear();
    showPicture();
    m_pages->setCurrentIndex(0);
    m_card->setFocus();
}

void EmployeeDetailWindow::showEmployee(const catalogs::Employee& e)
{
    // A service is built here only to get the card's stored text; the card is then made read-only,
    // so it cannot be changed in modify mode.
    catalogs::Employees svc(m_prompter, core::session().CurrentDivisionId, core::session().settings,
                            core::session().config);
    setStoredText(m_card, svc.cardText(e.ID));
    m_card->setReadOnly(true);
    setStoredText(m_payroll, e.ID2);
    setStoredText(m_pat, e.Pat);
    setStoredText(m_mat, e.Mat);
    setStoredText(m_name, e.Name);
    choose(m_department, e.DepID);
    // Normal is a plain int whose value 0 or below means no schedule; it becomes an empty optional
    // so "(Ninguno)" is chosen, the reverse of value_or(0) in save.
    choose(m_normal, e.Normal > 0 ? std::optional<int>(e.Normal) : std::nullopt);
    choose(m_extra, e.Extra);
    m_privEnt->setChecked(e.PrivEnt);
    m_privSal->setChecked(e.PrivSal);
    m_privCheck->setChecked(e.PrivCheck);
    m_privRepon->setChecked(e.PrivRepon);
    // Only slots with a visible field are filled; values of hidden fields stay in m_employee and
    // survive a save in modify mode.
    for (int i = 0; i < 5; ++i)
        if (m_additional[size_t(i)])
            setStoredText(m_additional[size_t(i)], e.Add[size_t(i)]);
    m_picture = e.Picture;
    showPicture();
    m_pages->setCurrentIndex(0);
}

void EmployeeDetailWindow::showPicture()
{
    // No picture page, so there is nothing to show.
    if (!m_pictureLabel)
        return;
    // Decoded at the size it is shown: a small file can hold a picture of thousands of pixels a side.
    const QImage img = m_picture.isEmpty()
                           ? QImage()
                           : reports::CardDocument::decodeImage(m_picture, m_pictureLabel->size());
    // A null image, from an empty picture or bytes that fail to decode, clears the label instead
    // of leaving the old picture.
    if (!img.isNull())
        m_pictureLabel->setPixmap(QPixmap::fromImage(img));
    else
        m_pictureLabel->clear();
}

// Maps the field the service reports to its widget; every widget in the mapping is on the general
// page, so that page is brought forward first. None leaves focus where it is.
void EmployeeDetailWindow::focusField(catalogs::Employees::Field f)
{
    using F = catalogs::Employees::Field;
    QWidget* w = nullptr;
    switch (f) {
    case F::Card:
        w = m_card;
        break;
    case F::Payroll:
        w = m_payroll;
        break;
    case F::Name:
        w = m_name;
        break;
    case F::Schedule:
        w = m_normal;
        break;
    case F::None:
        return;
    }
    m_pages->setCurrentWidget(m_general);
    w->setFocus();
}

bool EmployeeDetailWindow::save()
{
    core::SessionState& s = core::session();
    catalogs::Employees svc(m_prompter, s.CurrentDivisionId, s.settings, s.config);
    // In add mode each save starts from an empty Employee, so nothing of a record saved before
    // "new" carries over; in modify mode it starts from the loaded record.
    catalogs::Employee e = m_addMode ? catalogs::Employee{} : m_employee;
    // The card is passed separately to validate and save.
    QString card = m_card->text();
    e.ID2 = m_payroll->text();
    e.Pat = m_pat->text();
    e.Mat = m_mat->text();
    e.Name = m_name->text();
    e.DepID = chosen(m_department);
    // No schedule is stored as 0, matching how showEmployee reads it.
    e.Normal = chosen(m_normal).value_or(0);
    e.Extra = chosen(m_extra);
    e.PrivEnt = m_privEnt->isChecked();
    e.PrivSal = m_privSal->isChecked();
    e.PrivCheck = m_privCheck->isChecked();
    e.PrivRepon = m_privRepon->isChecked();
    for (int i = 0; i < 5; ++i)
        if (m_additional[size_t(i)])
            e.Add[size_t(i)] = m_additional[size_t(i)]->text();
    e.Picture = m_picture;
    catalogs::Employees::Field focus = catalogs::Employees::Field::None;
    // Validation comes first; returning false keeps the dialog open with focus on the field at
    // fault.
    if (!svc.validate(card, e, focus)) {
        focusField(focus);
        return false;
    }
    // Storing can fail too, with its own field to focus.
    if (const auto saved = svc.save(e, m_addMode, card); !saved.isSaved()) {
        focusField(saved.focus);
        return false;
    }
    // savedKey takes e.ID as it stands after svc.save; the list window reloads with this key to
    // select the row.
    m_savedKey = e.ID;
    // Updating m_employee makes a second save in the same dialog start from what was just stored.
    if (!m_addMode)
        m_employee = e;
    return true;
}

// When pictureChooser is set it replaces the file dialog and gets the last folder used for
// "fotos". An empty path means nothing was chosen and the current picture stays.
void EmployeeDetailWindow::openPicture()
{
    const QString kind = QStringLiteral("fotos");
    const QString path = pictureChooser ? pictureChooser(FileChooser::lastFolder(kind))
                                        : FileChooser::openFile(this, QStringLiteral("Abrir Fotografía"),
                                                                kind, {QStringLiteral("Bitmaps (*.bmp)")});
    if (path.isEmpty())
        return;
    FileChooser::remember(kind, path);
    QByteArray data;
    QString error;
    // The file is read under the picture input limit; on error the message is shown and m_picture
    // is left unchanged.
    if (!core::readUserFile(path, core::InputLimits::Picture, data, error)) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return;
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // QImageReader::size reads only the image header, so the bytes are checked as an image without
    // decoding them in full; an invalid size rejects the file.
    if (!QImageReader(&buffer).size().isValid()) {
        m_prompter.error(QStringLiteral("Error: El archivo ") + path +
                         QStringLiteral(" no contiene una imagen válida."));
        return;
    }
    m_picture = data;
    showPicture();
}

void EmployeeDetailWindow::deletePicture()
{
    // Only the dialog's copy is cleared; the stored employee changes when the dialog is saved.
    m_picture.clear();
    showPicture();
}

} // namespace marcora::ui
