#include "WeiboReplyData.h"

WeiboReplyData::WeiboReplyData() = default;
WeiboReplyData::~WeiboReplyData() = default;
