/*
 * Builds the about box from the session's settings: the program name and version, the registered
 * user (hidden when none) and company, a thanks text that scrolls by itself, a web link, and
 * Cerrar. Nothing is written back; the scroll timer and the link are the only parts that act while
 * the box is open.
 */
#include "aboutwindow.h"

#include "core/sessionstate.h"
#include "core/version.h"
#include "ui/widgets/icons.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace marcora::ui {

AboutWindow::AboutWindow(core::Prompter& prompter, QWidget* parent) : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_About"));
    setWindowTitle(QStringLiteral("Marcora"));
    // The registration fields are read once, so the box shows them as they were when it opened.
    const core::Settings& s = core::session().settings;

    auto* top = new QHBoxLayout;
    auto* logo = new QLabel(this);
    logo->setPixmap(Icons::application().pixmap(48, 48));
    logo->setAlignment(Qt::AlignTop);
    top->addWidget(logo);
    auto* head = new QVBoxLayout;
    auto* product = new QLabel(QStringLiteral("Marcora"), this);
    QFont f = product->font();
    // The product name is eight points larger than the label's default font.
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    product->setFont(f);
    head->addWidget(product);
    auto* version = new QLabel(QStringLiteral("Versión: ") + core::programVersion(), this);
    version->setObjectName(QStringLiteral("lbl_Version"));
    head->addWidget(version);
    top->addLayout(head, 1);

    auto* grid = new QGridLayout;
    auto* userLabel = new QLabel(QStringLiteral("Usuario:"), this);
    userLabel->setObjectName(QStringLiteral("lbl_UserCaption"));
    auto* user = new QLabel(s.RegUser, this);
    user->setObjectName(QStringLiteral("lbl_User"));
    // Both the caption and the value are hidden when no user is registered, while the company row
    // always shows, with "(Ninguna)" when it is empty.
    userLabel->setVisible(!s.RegUser.isEmpty());
    user->setVisible(!s.RegUser.isEmpty());
    auto* companyLabel = new QLabel(QStringLiteral("Empresa:"), this);
    auto* company = new QLabel(s.RegCompany.isEmpty() ? QStringLiteral("(Ninguna)") : s.RegCompany, this);
    company->setObjectName(QStringLiteral("lbl_Company"));
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(user, 0, 1);
    grid->addWidget(companyLabel, 1, 0);
    grid->addWidget(company, 1, 1);
    grid->setColumnStretch(1, 1);

    // The thanks scroll slowly upwards while the box is open.
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("pnl_Thanks"));
    // The fixed 90-pixel height shows only a window onto the text; with the scroll bars off, the
    // only motion is the timer's.
    area->setFixedHeight(90);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    m_thanks = new QLabel(area);
    m_thanks->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_thanks->setWordWrap(true);
    // The blank lines before and after leave empty space at both ends of the scrolling text.
    m_thanks->setText(QStringLiteral("<br/><br/><br/><br/>Gracias por usar Marcora.<br/><br/>A quienes "
                                     "probaron cada versión en sus relojes,"
                                     " a los departamentos de personal que nos dijeron qué hacía falta y a "
                                     "todos los que reportaron errores:"
                                     " este programa es también suyo.<br/><br/>Ortivex<br/><br/><br/><br/>"));
    area->setWidget(m_thanks);
    m_scroll = new QTimer(this);
    // Every 60 ms the view moves one step, about 16 per second; at the bottom it jumps back to 0
    // and starts over.
    m_scroll->setInterval(60);
    connect(m_scroll, &QTimer::timeout, this, [area] {
        QScrollBar* sb = area->verticalScrollBar();
        sb->setValue(sb->value() >= sb->maximum() ? 0 : sb->value() + 1);
    });
    m_scroll->start();

    auto* link = new QLabel(QStringLiteral("<a href=\"https://www.ortivex.com/\">www.ortivex.com</a>"), this);
    link->setObjectName(QStringLiteral("lbl_Link"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(link, &QLabel::linkActivated, this, [this](const QString& url) {
        // When the link cannot be opened, for example because no browser is set up, an error is
        // shown instead.
        if (!QDesktopServices::openUrl(QUrl(url)))
            m_prompter.error(QStringLiteral("Error: Impossible la conexión a la página de Internet"));
    });

    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    // Enter closes the box.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(link);
    bottom->addStretch();
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(area);
    layout->addLayout(bottom);
    setMinimumWidth(420);
}

} // namespace marcora::ui
