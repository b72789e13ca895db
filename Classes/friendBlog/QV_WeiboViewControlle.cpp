#include "QV_WeiboViewControlle.h"

#include "QV_ZPConstant.h"

void QV_WeiboViewControlle::init() {
    setTitle(localized("ZPPush_FeedTitle"));
    createHeadAndFoot();
}
