#pragma once
// The answer side of the BIR operations as plain functions: cutting the SOAP envelope out
// of a multipart body, walking it to the operation's result, unwrapping the result
// documents and reading the search fields. The window applies what they return.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The elements of a search result's "dane", in the order of the window's fields:
// Regon, Nazwa, Wojewodztwo, Powiat, Gmina, Miejscowosc, KodPocztowy, Ulica, Typ, SilosID.
const QStringList& BirSearchElements();
inline constexpr int kBirSearchTyp = 8;  // index of "Typ" in BirSearchElements()

// The whole lines from the first one holding "<s:Envelope" to the first one holding
// "</s:Envelope", both included, joined without anything between them, as UTF-8. A line
// holding "</s:Envelope" before any envelope line ends the scan; without a closing line
// every line to the end is taken. Empty when no line was taken.
QByteArray CutEnvelope(const QStringList& lines);

// What an answer of status 200 asks the window to do once every entry has been logged.
struct BirAnswerOutcome {
    enum Kind {
        None,        // no change: a silent end, GetValue, a full report, a log-out not "true"
        OpenSession, // log-in answered with a result: sessionId holds its text
        CloseSession,// log-out answered with exactly "true"
        FillSearch,  // search with a "dane": fields hold the texts, "?" for a missing element
    };
    Kind kind = None;
    QString sessionId;
    std::array<QString, 10> fields;
    bool typFound = false;  // "Typ" was present, so the unit type follows e_typ
};

// Steps of the answer handling after "ResponseType:Stream" and the response file: logs the
// body decoded as UTF-8, cuts the envelope, logs it re-indented, walks it and, for a
// search or a full report, unwraps and logs the result document. Every entry goes to
// `log` as soon as it is made. Raises (EXmlError) when the parser or the re-indenter
// refuses a text; the entries logged so far stay, and nothing is to be changed.
BirAnswerOutcome HandleBirAnswer(int operation, const QByteArray& body,
                                 const std::function<void(const QString&)>& log);
