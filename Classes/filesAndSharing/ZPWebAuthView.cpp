#include "ZPWebAuthView.h"

ZPWebAuthView::ZPWebAuthView() = default;

void ZPWebAuthView::init() {}

void ZPWebAuthView::QV_confirmBtnAction() {
    if (auto told = delegate.lock()) told->webAuthViewQV_confirmBtnAction();
    removeFromSuperview();
}

void ZPWebAuthView::QV_cancelBtnAction() { removeFromSuperview(); }
