#pragma once

// What a list screen answers when it is asked to load its data again from
// the first page (QV_getServerData). Views that offer a reload (the empty
// grid's button) ask their delegate for it: a delegate that does not
// implement this interface is not asked.
class QV_ZPServerDataLoading {
public:
    virtual ~QV_ZPServerDataLoading() = default;
    virtual void QV_getServerData() = 0;
};
