#include "QV_ZPLinksShare_QVVC.h"

#include "View.h"

QV_ZPLinksShare_QVVC::QV_ZPLinksShare_QVVC() = default;

QV_ZPLinksShare_QVVC::~QV_ZPLinksShare_QVVC() = default;

void QV_ZPLinksShare_QVVC::hideShareView() { view()->removeFromSuperview(); }
