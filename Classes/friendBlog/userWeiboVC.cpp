#include "userWeiboVC.h"

void userWeiboVC::init() {
    isNotShowRemind = true;
    QV_WeiboViewControlle::init();
}

void userWeiboVC::QV_getServerData() {}
