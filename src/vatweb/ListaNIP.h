#pragma once
// The NIP list of the list check: the result marks of its lines, the run's counters and
// summary, and the list files.

#include <QString>
#include <QStringList>

// A line that already carries a result: it holds "ok" or " ! " anywhere.
bool LiniaSprawdzona(const QString& line);

// The mark appended to a tested line: " ok" for a code above 0, else " ! " and the
// code's description.
QString ZnakWyniku(int code);

// The counters of one list run: active VAT payers; not active ones (not registered or
// exempt); numbers that could not be checked or were malformed.
struct WynikListy {
    int czynni = 0;
    int nieczynni = 0;
    int niesprawdzone = 0;

    void Dodaj(int code);
    // The summary for a list of `lineCount` lines, ending with an empty line.
    QStringList Podsumowanie(int lineCount) const;
};

// Reads a list file: UTF-8 (or the encoding of a byte-order mark), or the 8-bit code page
// for a file that is not valid UTF-8. Raises EFileError when the file cannot be read.
QStringList WczytajListe(const QString& fileName);
// Writes the lines, each ending with a line break, as UTF-8: the whole file or, on an
// error, nothing (the old file stays as it was). Raises EFileError.
void ZapiszListe(const QString& fileName, const QStringList& lines);
