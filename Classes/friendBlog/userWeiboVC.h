#pragma once

#include "QV_WeiboViewControlle.h"

// The posts of one user ("my posts", or a person's posts from a profile),
// 60 a page: the feed screen with its own title and request. Create, set
// `user` and qv_isGotoBack, then init() and push. Main thread only.
class userWeiboVC : public QV_WeiboViewControlle {
public:
    static constexpr int kUserPageSize = 60;

    void init();
    void QV_getServerData() override;

protected:
    // Its page requests show no loading indicator.
    bool showsLoadingFor(const std::string& path) const override;
};
