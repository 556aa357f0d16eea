// Feeds arbitrary bytes, as the body of an answer of status 200, through the answer
// handling of each of the five BIR operations. Errors the parser or the re-indenter raise
// are expected; crashes, leaks, hangs and undefined behaviour are not.

#include <cstddef>
#include <cstdint>

#include "platform/Exception.h"
#include "registry/BirAnswer.h"

// Keeps the texts from being optimised away.
static volatile qsizetype g_logged = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype logged = 0;
    const auto log = [&logged](const QString& entry) { logged += entry.size(); };
    for (int operation = 1; operation <= 5; ++operation) {
        try {
            const BirAnswerOutcome outcome = HandleBirAnswer(operation, body, log);
            logged += outcome.sessionId.size();
            for (const QString& field : outcome.fields)
                logged += field.size();
        } catch (const Exception&) {
        }
    }
    g_logged = logged;
    return 0;
}
