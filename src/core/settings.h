#pragma once

#include <QString>

namespace marcora::core {

// In-memory values of the installation settings, read once at start and kept for the run.
// Member names are the names of the stored values.
struct Settings
{
    int IDDigits = 5;
    bool IDFormat = true;
    int IDNDigits = 5;
    bool IDNNumeric = true;
    bool IDNFormat = true;
    int OutlookSpeed = 1;
    bool Logo = true;
    QString RegUser;
    QString RegCompany;
    QString DBAlias;
    QString NomipaqPath;
    bool AnalisisMsg = false;
    bool AnalisisWrn = true;
    bool AnalisisErr = true;
    bool AnalisisDet = true;
    bool AnalisisContinue = true;
    int Rounding = 0; // minutes: 0, 5, 10, 15, 20, 30 or 60
    int Proxim = 60;  // seconds
    bool Print12Hour = true;
    bool PrintDecimalHour = false;
    int PrintDecimalHourPrecision = 1;
    bool FitDecimalTimes = false;
    bool ImportAuto = true;
    int ImportIDPos = 0;
    int ImportIDLen = 0;
    int ImportDayPos = 0;
    int ImportMonthPos = 0;
    int ImportYearPos = 0;
    int ImportYearLen = 0;
    int ImportHourPos = 0;
    int ImportMinPos = 0;
    int ImportFuncPos = 0;
    int ImportFuncLen = 0;
    int ImportAutoType = 0; // 0 DIMEP, 1 Topdata
    // Every console run must name its user (--usuario) once the database has accounts.
    bool ExigirUsuario = false;
    // Password of the protected tables; never shown or logged.
    QString TablePassword = QStringLiteral("Q271BRTM608ZPVD");

    // Value written at start from the alias.
    QString DBPath;

    // Display formats derived from the values above: a run of zeros, or "0".
    QString idNumberFormat() const
    {
        return IDFormat ? QString(IDDigits, QLatin1Char('0')) : QStringLiteral("0");
    }
    QString idnNumberFormat() const
    {
        return (IDNNumeric && IDNFormat) ? QString(IDNDigits, QLatin1Char('0')) : QStringLiteral("0");
    }
    bool topdataClocks() const { return ImportAuto && ImportAutoType == 1; }
};

// Where a database alias points. SQLite keeps marcora.sqlite in `path`; PostgreSQL names a server.
struct DatabaseAlias
{
    QString name;
    QString driver = QStringLiteral("QSQLITE"); // QSQLITE or QPSQL
    QString path;                               // database folder (both engines keep files there)
    QString host;
    int port = 5432;
    QString database;
    QString user;

    bool isPostgres() const { return driver == QLatin1String("QPSQL"); }
};

} // namespace marcora::core
