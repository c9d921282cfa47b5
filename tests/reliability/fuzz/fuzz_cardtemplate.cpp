// Card templates (R1000.rtm, R1001.rtm): any bytes as a template, and a template that loads drawn
// on a small page, stored photograph included.
#include "reports/carddocument.h"

#include <QGuiApplication>

#include <cstdint>

namespace {

// Fonts and painting need the GUI side of Qt; no display is needed.
void startOnce()
{
    static int argc = 1;
    static char name[] = "fuzz_cardtemplate";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startOnce();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    marcora::reports::CardTemplate layout;
    if (!marcora::reports::CardTemplate::fromJson(bytes, layout))
        return 0;
    marcora::reports::CardDocument doc;
    doc.layout = layout;
    marcora::reports::CardRow row;
    row.values = {{QStringLiteral("Nombre Completo"), QStringLiteral("Ana Ruiz Paz")},
                  {QStringLiteral("Numero Codigo de Barras"), QStringLiteral("000042")}};
    // The template's own bytes as a photograph: a picture or not, it must not hurt.
    row.photoData = bytes.left(4096);
    doc.rows = {row};
    doc.renderPage(0, 0.05);
    layout.toJson();
    return 0;
}
