#include "ZPXMPP.h"

struct ZPXMPP::Acknowledging {};

void ZPXMPP::setUpAcknowledging() { acknowledging_ = std::make_shared<Acknowledging>(); }
void ZPXMPP::tearDownAcknowledging() { acknowledging_.reset(); }

void ZPXMPP::enableIQ() {}
void ZPXMPP::sendXMPPIQ(const std::string&) {}
void ZPXMPP::sendIQ() {}
