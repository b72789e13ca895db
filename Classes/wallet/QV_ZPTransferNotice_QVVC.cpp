#include "QV_ZPTransferNotice_QVVC.h"

#include "QV_ZPConstant.h"

void QV_ZPTransferNotice_QVVC::init() {
    setTitle(localized("ZP_PaymentNo."));
    createHeadAndFoot();
}
