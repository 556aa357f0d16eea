// Feeds arbitrary bytes to the reading of a VIES answer, as if they had come as the body
// of an answer with status 200: parsed as the SOAP client parses it, then read for the
// verdict, the trader and the fault, and made into the texts the window shows.

#include <cstddef>
#include <cstdint>

#include "platform/Exception.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "vies/CheckVat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::unique_ptr<XmlDocument> document;
    try {
        document = XmlDocument::LoadFromBytes(body);
    } catch (const Exception&) {
        return 0;  // the client refuses a body that is not well-formed
    }
    const CheckVatAnswer answer = ReadCheckVatAnswer(document.get());
    const int result = answer.Result();
    if (result != 1 && (result < -4 || result > -1))
        __builtin_trap();
    const QByteArray firma = FirmaFromAnswer(answer.name, answer.address);
    if (firma.size() > 255)
        __builtin_trap();
    (void)DecodeAnsi(firma);
    (void)answer.FaultText();
    (void)DocumentText(document.get());
    return 0;
}
