#include "QV_WeiboViewControlle.h"

#include "QV_ZPConstant.h"

void QV_WeiboViewControlle::init() {
    setTitle(localized("ZPPush_FeedTitle"));
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    createHeadAndFoot();
}
