#include "employeedetailwindow.h"

#include "core/sessionstate.h"
#include "ui/widgets/storedtext.h"
#include "ui/widgets/titlelabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {

void fillChoices(QComboBox* box, const QList<catalogs::NamedId>& rows)
{
    box->addItem(QStringLiteral("(Ninguno)"), 0);
    for (const auto& r : rows)
        box->addItem(r.Name, r.ID);
}

void choose(QComboBox* box, const std::optional<int>& id)
{
    const int i = id ? box->findData(*id) : 0;
    box->setCurrentIndex(i < 0 ? 0 : i);
}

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
    : QDialog(parent), m_prompter(prompter), m_addMode(existing == nullptr)
{
    const core::SessionState& s = core::session();
    setObjectName(QStringLiteral("frm_PersDetail"));
    setWindowTitle(QStringLiteral("Marcora"));

    tab_Pages = new QTabWidget(this);
    tab_Pages->setObjectName(QStringLiteral("tab_Pages"));

    // "Generales"
    m_general = new QWidget(tab_Pages);
    m_general->setObjectName(QStringLiteral("pg_General"));
    auto* form = new QFormLayout(m_general);
    auto addRow = [&](const QString& text, QWidget* w) {
        auto* l = new QLabel(text, m_general);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    auto* division = new QLabel(s.CurrentDivisionName, m_general);
    division->setObjectName(QStringLiteral("lbl_Division"));
    addRow(QStringLiteral("Empresa:"), division);
    auto edit = [&](const char* name, int max) {
        auto* e = new QLineEdit(m_general);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(max);
        return e;
    };
    txt_Card = edit("txt_Card", s.settings.IDDigits);
    txt_Payroll = edit("txt_Payroll", s.settings.IDNDigits);
    txt_Pat = edit("txt_Pat", catalogs::Employees::kNameMax);
    txt_Mat = edit("txt_Mat", catalogs::Employees::kNameMax);
    txt_Name = edit("txt_Name", catalogs::Employees::kNameMax);
    addRow(QStringLiteral("Número &de Tarjeta:"), txt_Card);
    addRow(QStringLiteral("Nú&mero de Nómina:"), txt_Payroll);
    addRow(QStringLiteral("Apellido &Paterno:"), txt_Pat);
    addRow(QStringLiteral("Apellido Mat&erno:"), txt_Mat);
    addRow(QStringLiteral("N&ombre(s):"), txt_Name);
    cbo_Dep = new QComboBox(m_general);
    cbo_Dep->setObjectName(QStringLiteral("cbo_Dep"));
    fillChoices(cbo_Dep, departments);
    cbo_Normal = new QComboBox(m_general);
    cbo_Normal->setObjectName(QStringLiteral("cbo_Normal"));
    fillChoices(cbo_Normal, schedules);
    cbo_Extra = new QComboBox(m_general);
    cbo_Extra->setObjectName(QStringLiteral("cbo_Extra"));
    fillChoices(cbo_Extra, overtime);
    addRow(QStringLiteral("&Departamento:"), cbo_Dep);
    addRow(QStringLiteral("Ho&rario Asignado:"), cbo_Normal);
    addRow(QStringLiteral("Tiempo &Extraordinario:"), cbo_Extra);
    tab_Pages->addTab(m_general, QStringLiteral("Generales"));

    // "Privilegios"
    auto* priv = new QWidget(tab_Pages);
    priv->setObjectName(QStringLiteral("pg_Privileges"));
    auto* privLayout = new QVBoxLayout(priv);
    auto check = [&](const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text), priv);
        c->setObjectName(QString::fromLatin1(name));
        privLayout->addWidget(c);
        return c;
    };
    chk_PrivEnt = check("chk_PrivEnt", "&Hora de entrada");
    chk_PrivSal = check("chk_PrivSal", "Hora de &salida");
    chk_PrivCheck = check("chk_PrivCheck", "Asis&tencia");
    chk_PrivRepon = check("chk_PrivRepon", "P&uede reponer tiempo en retardo");
    privLayout->addStretch();
    tab_Pages->addTab(priv, QStringLiteral("Privilegios"));

    // "Adicionales": only the fields whose label is set; the form lines the boxes up right of
    // the widest label.
    bool anyAdditional = false;
    for (const QString& name : s.config.EmpFldName)
        anyAdditional = anyAdditional || !name.trimmed().isEmpty();
    if (anyAdditional) {
        auto* add = new QWidget(tab_Pages);
        add->setObjectName(QStringLiteral("pg_Additional"));
        auto* addForm = new QFormLayout(add);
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
            txt_Add[size_t(i)] = e;
        }
        tab_Pages->addTab(add, QStringLiteral("Adicionales"));
    }

    // "Fotografía"
    if (s.config.EmpPicture) {
        auto* pic = new QWidget(tab_Pages);
        pic->setObjectName(QStringLiteral("pg_Picture"));
        img_Picture = new QLabel(pic);
        img_Picture->setObjectName(QStringLiteral("img_Picture"));
        img_Picture->setFixedSize(160, 180);
        img_Picture->setAlignment(Qt::AlignCenter);
        img_Picture->setFrameShape(QFrame::StyledPanel);
        auto* open = new QPushButton(QStringLiteral("Abrir Imagen..."), pic);
        open->setObjectName(QStringLiteral("btn_OpenPicture"));
        auto* clear = new QPushButton(QStringLiteral("E&liminar Imagen..."), pic);
        clear->setObjectName(QStringLiteral("btn_DeletePicture"));
        connect(open, &QPushButton::clicked, this, &EmployeeDetailWindow::btn_OpenPictureClick);
        connect(clear, &QPushButton::clicked, this, &EmployeeDetailWindow::btn_DeletePictureClick);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(open);
        buttons->addWidget(clear);
        buttons->addStretch();
        auto* picLayout = new QHBoxLayout(pic);
        picLayout->addWidget(img_Picture, 0, Qt::AlignTop);
        picLayout->addLayout(buttons);
        picLayout->addStretch();
        tab_Pages->addTab(pic, QStringLiteral("Fotografía"));
    }

    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    btn_OkNew = new QPushButton(QStringLiteral("Aceptar y &Nuevo"), this);
    btn_OkNew->setObjectName(QStringLiteral("btn_OkNew"));
    btn_OkNew->setEnabled(m_addMode);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(ok, &QPushButton::clicked, this, &EmployeeDetailWindow::btn_OkClick);
    connect(btn_OkNew, &QPushButton::clicked, this, &EmployeeDetailWindow::btn_OkNewClick);
    connect(cancel, &QPushButton::clicked, this, [this] { done(m_savedAny ? Accepted : Rejected); });
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(ok);
    bl->addWidget(btn_OkNew);
    bl->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Datos de empleado."), this));
    layout->addWidget(tab_Pages);
    layout->addLayout(bl);
    setMinimumWidth(500);

    if (existing) {
        m_employee = *existing;
        ReadData(*existing);
    } else {
        CleanMe();
    }
}

void EmployeeDetailWindow::CleanMe()
{
    for (QLineEdit* e : {txt_Card, txt_Payroll, txt_Pat, txt_Mat, txt_Name})
        e->clear();
    for (QLineEdit* e : txt_Add)
        if (e)
            e->clear();
    for (QComboBox* c : {cbo_Dep, cbo_Normal, cbo_Extra})
        c->setCurrentIndex(0);
    for (QCheckBox* c : {chk_PrivEnt, chk_PrivSal, chk_PrivCheck, chk_PrivRepon})
        c->setChecked(false);
    m_picture.clear();
    showPicture();
    tab_Pages->setCurrentIndex(0);
    txt_Card->setFocus();
}

void EmployeeDetailWindow::ReadData(const catalogs::Employee& e)
{
    catalogs::Employees svc(m_prompter, core::session().CurrentDivisionId, core::session().settings,
                            core::session().config);
    setStoredText(txt_Card, svc.cardText(e.ID));
    txt_Card->setReadOnly(true);
    setStoredText(txt_Payroll, e.ID2);
    setStoredText(txt_Pat, e.Pat);
    setStoredText(txt_Mat, e.Mat);
    setStoredText(txt_Name, e.Name);
    choose(cbo_Dep, e.DepID);
    choose(cbo_Normal, e.Normal > 0 ? std::optional<int>(e.Normal) : std::nullopt);
    choose(cbo_Extra, e.Extra);
    chk_PrivEnt->setChecked(e.PrivEnt);
    chk_PrivSal->setChecked(e.PrivSal);
    chk_PrivCheck->setChecked(e.PrivCheck);
    chk_PrivRepon->setChecked(e.PrivRepon);
    for (int i = 0; i < 5; ++i)
        if (txt_Add[size_t(i)])
            setStoredText(txt_Add[size_t(i)], e.Add[size_t(i)]);
    m_picture = e.Picture;
    showPicture();
    tab_Pages->setCurrentIndex(0);
}

void EmployeeDetailWindow::showPicture()
{
    if (!img_Picture)
        return;
    QPixmap pix;
    if (!m_picture.isEmpty() && pix.loadFromData(m_picture))
        img_Picture->setPixmap(pix.scaled(img_Picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        img_Picture->clear();
}

void EmployeeDetailWindow::focusField(catalogs::Employees::Field f)
{
    using F = catalogs::Employees::Field;
    QWidget* w = nullptr;
    switch (f) {
    case F::Card:
        w = txt_Card;
        break;
    case F::Payroll:
        w = txt_Payroll;
        break;
    case F::Name:
        w = txt_Name;
        break;
    case F::Schedule:
        w = cbo_Normal;
        break;
    case F::None:
        return;
    }
    tab_Pages->setCurrentWidget(m_general);
    w->setFocus();
}

bool EmployeeDetailWindow::SaveData()
{
    core::SessionState& s = core::session();
    catalogs::Employees svc(m_prompter, s.CurrentDivisionId, s.settings, s.config);
    catalogs::Employee e = m_addMode ? catalogs::Employee{} : m_employee;
    QString card = txt_Card->text();
    e.ID2 = txt_Payroll->text();
    e.Pat = txt_Pat->text();
    e.Mat = txt_Mat->text();
    e.Name = txt_Name->text();
    e.DepID = chosen(cbo_Dep);
    e.Normal = chosen(cbo_Normal).value_or(0);
    e.Extra = chosen(cbo_Extra);
    e.PrivEnt = chk_PrivEnt->isChecked();
    e.PrivSal = chk_PrivSal->isChecked();
    e.PrivCheck = chk_PrivCheck->isChecked();
    e.PrivRepon = chk_PrivRepon->isChecked();
    for (int i = 0; i < 5; ++i)
        if (txt_Add[size_t(i)])
            e.Add[size_t(i)] = txt_Add[size_t(i)]->text();
    e.Picture = m_picture;
    catalogs::Employees::Field focus = catalogs::Employees::Field::None;
    if (!svc.validate(card, e, focus)) {
        focusField(focus);
        return false;
    }
    if (!svc.save(e, m_addMode, card, focus)) {
        focusField(focus);
        return false;
    }
    m_savedAny = true;
    m_savedKey = e.ID;
    if (!m_addMode)
        m_employee = e;
    return true;
}

void EmployeeDetailWindow::btn_OkClick()
{
    if (SaveData())
        accept();
}

void EmployeeDetailWindow::btn_OkNewClick()
{
    if (!SaveData())
        return;
    m_prompter.info(QStringLiteral("Los datos han sido guardados en la base de datos."));
    CleanMe();
}

void EmployeeDetailWindow::btn_OpenPictureClick()
{
    const QString start = QDir::homePath();
    const QString path = pictureChooser ? pictureChooser(start)
                                        : QFileDialog::getOpenFileName(this, QStringLiteral("Abrir Fotografía"), start,
                                                                       QStringLiteral("Bitmaps (*.bmp)"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_prompter.error(QStringLiteral("Error: ") + f.errorString());
        return;
    }
    const QByteArray data = f.readAll();
    QPixmap probe;
    if (!probe.loadFromData(data)) {
        m_prompter.error(QStringLiteral("Error: El archivo ") + path + QStringLiteral(" no contiene una imagen válida."));
        return;
    }
    m_picture = data;
    showPicture();
}

void EmployeeDetailWindow::btn_DeletePictureClick()
{
    m_picture.clear();
    showPicture();
}

} // namespace marcora::ui
