/*
 * Notes the length of the order string in the log and returns.
 */
#include "ZPAlipayStep.h"

#include "Log.h"

void zpalipay::tuningAlipayWithOrder(const std::string& orderInfo) {
    ZPLOG_INFO("Alipay: no Alipay component in this build; an order of {} characters is not paid", orderInfo.size());
}
