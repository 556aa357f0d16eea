// The BIR operations of the main window. (To be filled in: requests, sending, answers.)

#include "registry/frm_Main.h"

#include "platform/SoapClient.h"

void TForm_Morvane::WykonajBIR(int) {}

void TForm_Morvane::PokazBladOdpowiedzi(SoapClient&) {}

void TForm_Morvane::ElHTTPSClientPreparedHeaders(QStringList&) {}
