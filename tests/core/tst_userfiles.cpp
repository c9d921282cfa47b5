#include "core/userfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace marcora;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no se pudo leer>");
}

mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// Files the user names are written whole or not at all, never through a link, and read only when
// they are regular files of a size that fits.
class TestUserFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ::umask(022); }

    // The new file replaces the link planted at the target; the file it pointed to is untouched.
    // Documents take the umask's mode, private files the owner's only.
    void replacesLinksAndSetsModes_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("mode");
        QTest::newRow("document") << int(core::OutputFile::Access::Document) << 0644;
        QTest::newRow("private") << int(core::OutputFile::Access::Private) << 0600;
    }
    void replacesLinksAndSetsModes()
    {
        QFETCH(int, access);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString victim = dir.filePath("victima.txt");
        QVERIFY(write(victim, "privado"));
        const QString target = dir.filePath("salida.txt");
        QVERIFY(QFile::link(victim, target));

        core::OutputFile out(target, core::OutputFile::Access(access));
        QString error;
        QVERIFY2(out.create(error), qPrintable(error));
        QCOMPARE(out.write("nuevo"), qint64(5));
        QVERIFY2(out.commit(error), qPrintable(error));

        QCOMPARE(contents(victim), QByteArray("privado"));
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(contents(target), QByteArray("nuevo"));
        QCOMPARE(int(modeOf(target)), mode);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    }

    // A document that replaces a file keeps that file's mode: one the user made private stays so.
    void keepsTheModeOfTheFileItReplaces()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("nomina.txt");
        QVERIFY(write(target, "anterior"));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
        core::OutputFile out(target);
        QString error;
        QVERIFY(out.create(error));
        out.write("nuevo");
        QVERIFY2(out.commit(error), qPrintable(error));
        QCOMPARE(contents(target), QByteArray("nuevo"));
        QCOMPARE(int(modeOf(target)), 0600);
    }

    // Dropped or failed, the older file stays as it was and no temporary file is left behind.
    void failureKeepsTheOlderFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("salida.txt");
        QVERIFY(write(target, "anterior"));
        {
            core::OutputFile out(target);
            QString error;
            QVERIFY(out.create(error));
            out.write("a medias");
            // Destroyed without commit.
        }
        QCOMPARE(contents(target), QByteArray("anterior"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // A name as long as the system allows still gets its temporary file beside it.
        const QString longName = dir.filePath(QString(250, QLatin1Char('n')));
        {
            core::OutputFile out(longName);
            QString error;
            QVERIFY2(out.create(error), qPrintable(error));
            QVERIFY2(out.commit(error), qPrintable(error));
        }
        QVERIFY(QFile::exists(longName));

        // A folder that is not there: the message is Spanish and names the file.
        const QString missing = dir.filePath("no/existe.txt");
        core::OutputFile out(missing);
        QString error;
        QVERIFY(!out.create(error));
        QCOMPARE(error, "No es posible crear el archivo " + missing + ": la carpeta no existe.");
        QVERIFY(!out.commit(error));
    }

    // Write errors the caller never looks at still make the commit fail. A file size limit
    // refuses writes past it the way a full disk does, without needing one.
    void unnoticedWriteErrorFailsTheCommit()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("salida.txt");
        QVERIFY(write(target, "anterior"));
        core::OutputFile out(target);
        QString error;
        QVERIFY(out.create(error));
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 64 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        for (int i = 0; i < 100; ++i)
            out.write(QByteArray(4096, 'x')); // results ignored, as a QPdfWriter does
        const bool committed = out.commit(error);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!committed);
        QCOMPARE(error,
                 "No es posible escribir el archivo " + target + ": el archivo excede el tamaño permitido.");
        QCOMPARE(contents(target), QByteArray("anterior"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Only regular files are read, never blocking, never past the limit.
    void readsOnlyRegularFilesWithinTheLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("fifo") << "fifo"
                              << ": no es un archivo común.";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << ": no es un archivo común.";
        QTest::newRow("folder") << "folder"
                                << ": es una carpeta.";
        QTest::newRow("too large") << "large"
                                   << ": mide más de 1 MB.";
        QTest::newRow("missing") << "missing"
                                 << ".";
    }
    void readsOnlyRegularFilesWithinTheLimit()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("plantilla.rtm");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "large")
            QVERIFY(write(path, QByteArray(1024 * 1024 + 1, 'x')));
        QByteArray data;
        QString error;
        bool missing = false;
        QVERIFY(!core::readUserFile(path, 1024 * 1024, data, error, &missing));
        QVERIFY2(error.contains(path) && error.endsWith(message), qPrintable(error));
        QCOMPARE(missing, kind == "missing");
        QVERIFY(data.isEmpty());

        QVERIFY(write(dir.filePath("bien.rtm"), "{}"));
        QVERIFY(core::readUserFile(dir.filePath("bien.rtm"), 2, data, error));
        QCOMPARE(data, QByteArray("{}"));
    }
};

QTEST_GUILESS_MAIN(TestUserFiles)
#include "tst_userfiles.moc"
