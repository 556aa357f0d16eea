#pragma once
// The request side of the BIR operations as plain functions: the operation table, the
// three lists of names the main window offers, the report-name rule and the request text.

#include <QString>
#include <QStringList>

// The five BIR operations, numbered as the main window's buttons pass them.
enum BirOperation : int {
    birZaloguj = 1,
    birWyloguj = 2,
    birGetValue = 3,
    birDaneSzukaj = 4,
    birDanePobierzPelnyRaport = 5,
};

struct BirOperationInfo {
    int number;
    QString name;             // "Zaloguj", ...
    QString logMarker;        // "*** Zaloguj ***", ...
    QString requestFile;      // "Request_Zaloguj.xml", ...
    QString responseFile;     // "Response_Zaloguj.txt", ...
    QString responseElement;  // "ZalogujResponse", ...
    QString resultElement;    // "ZalogujResult", ...
    QString ns;               // the value of xmlns:ns
    QString action;           // the text of wsa:Action
};

// The operation with this number; nullptr for a number outside 1 to 5.
const BirOperationInfo* BirOperationByNumber(int number);

// The items of the three lists, in their order.
const QStringList& BirParameterNames();   // ed_NazwaParametru
const QStringList& BirReportNamesF();     // ed_pNazwaRaportu_F: unit types F and LF
const QStringList& BirReportNamesP();     // ed_pNazwaRaportu_P: unit types P and LP

// The report asked for by a full report: the selected name of the F list for unit type
// "F" or "LF", of the P list for "P" or "LP" (compared exactly), else
// "PublDaneRaportTypJednostki".
QString NazwaRaportu(const QString& typJednostki, const QString& selectedF,
                     const QString& selectedP);

// The request text of one operation: one line, no XML declaration. `value` is the key,
// the session identifier, the parameter name, the NIP digits or the REGON; `reportName`
// is used by the full report only. Values go in unchanged: nothing trimmed or escaped.
QString BirRequestText(int operation, const QString& value, const QString& reportName = {});
