/*
 * Marks, counts and stores the lines of a NIP list. ZnakWyniku gives the mark a tested line gets,
 * and LiniaSprawdzona finds that mark again later. WynikListy counts the result codes through
 * Dodaj and turns the counts into summary lines. WczytajListe and ZapiszListe move the whole list
 * between a file and lines.
 */
#include "vatweb/ListaNIP.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/StatusNIPpl.h"
#include "platform/Exception.h"
#include "platform/Text.h"

bool LiniaSprawdzona(const QString& line)
{
    // Plain substring tests, so either mark from ZnakWyniku is found wherever it stands.
    return line.contains(QStringLiteral("ok")) || line.contains(QStringLiteral(" ! "));
}

QString ZnakWyniku(int code)
{
    return code > 0 ? QStringLiteral(" ok") : QStringLiteral(" ! ") + OpisStatusuPL(code);
}

void WynikListy::Dodaj(int code)
{
    // The test for a code above 0 comes first, so the two named codes reach the second counter
    // only when they are 0 or below.
    if (code > 0)
        ++czynni;
    else if (code == nipNiezarejestrowany || code == nipZwolniony)
        ++nieczynni;
    else
        ++niesprawdzone;
}

QStringList WynikListy::Podsumowanie(int lineCount) const
{
    const auto counted = [](int n, const char* text) {
        return QStringLiteral("%1").arg(n, 5) + QString::fromUtf8(text);
    };
    // The caller gives lineCount; it is not the sum of the counters. Counts are right-aligned in
    // five places, so 7 becomes four spaces and then 7.
    QStringList lines{QStringLiteral("Na %1 zadanych numerów NIP").arg(lineCount),
                      counted(czynni, " - jest podatnikami czynnymi VAT")};
    if (nieczynni != 0)
        lines << counted(nieczynni, " - nie jest zarejestrowanych jako podatnicy czynni VAT");
    if (niesprawdzone != 0)
        lines << counted(niesprawdzone, " - nie udało się sprawdzić lub NIP miał niepoprawną budowę");
    lines << QString();
    return lines;
}

QStringList WczytajListe(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Nie można otworzyć pliku \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll signals no failure itself, so the device error is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Nie można odczytać pliku \"%1\": %2").arg(fileName, file.errorString()));
    return SplitTextFileIntoLines(bytes);
}

void ZapiszListe(const QString& fileName, const QStringList& lines)
{
    const auto failed = [&](const QString& reason) {
        return EFileError(QStringLiteral("Nie można zapisać pliku \"%1\": %2").arg(fileName, reason));
    };
    // A file that may not be written stays as it is (the save would otherwise replace it
    // through its folder).
    const QFileInfo info(fileName);
    if (info.exists() && !info.isWritable())
        throw failed(QStringLiteral("brak prawa zapisu"));

    // The target is replaced only by commit, and a write that is not committed is discarded.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw failed(file.errorString());
}
