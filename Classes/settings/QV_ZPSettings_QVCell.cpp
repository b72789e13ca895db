/*
 * Defines just the constructor, which passes on the default style and reuse identifier.
 */
#include "QV_ZPSettings_QVCell.h"

#include "ImageView.h"
#include "Label.h"
#include "Switch.h"

QV_ZPSettings_QVCell::QV_ZPSettings_QVCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {}

QV_ZPSettings_QVCell::~QV_ZPSettings_QVCell() = default;
