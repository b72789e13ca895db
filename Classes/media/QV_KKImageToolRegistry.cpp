/*
 * Keeps the table of tool classes and answers questions about them by class name: lookup, ancestry
 * through the base names, and lists of subclasses. The QV_KKImageToolInfo functions build on that,
 * turning rows into fresh records on each call and sorting them by order number.
 */
#include "QV_KKImageToolRegistry.h"

#include "QV_KKCutTool.h"
#include "QV_KKDrawTool.h"
#include "QV_KKEmoticonTool.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_KKImageToolBase.h"
#include "QV_KKMosaicTool.h"
#include "QV_KKTextTool.h"

#include <algorithm>

// The classes the editor looks through, one row each, in the order the
// editor finds them. A new tool class adds its row here.
const std::vector<const QV_KKToolClass*>& QV_KKClassList::allClasses() {
    // The table holds addresses, so every row must outlive it. Row order matters: subclass lists
    // follow it, and the stable sort keeps it between equal order numbers.
    static const std::vector<const QV_KKToolClass*> table = {
        &QV_KKImageEditor_QVViewController::toolClass(),
        &QV_KKImageToolBase::toolClass(),
        &QV_KKMosaicTool::toolClass(),
        &QV_KKDrawTool::toolClass(),
        &QV_KKTextTool::toolClass(),
        &QV_KKEmoticonTool::toolClass(),
        &QV_KKCutTool::toolClass(),
    };
    return table;
}

const QV_KKToolClass* QV_KKClassList::classNamed(const std::string& className) {
    for (const auto* row : allClasses()) {
        if (className == row->className) return row;
    }
    return nullptr;
}

// A class counts as its own kind, even if it has no row, because the names are compared before the
// lookup. An empty class name gives false.
bool QV_KKClassList::isKindOfClass(const std::string& className, const std::string& baseName) {
    // The chains are short and the table has no cycles; the bound only
    // guards against a mistyped row naming itself.
    std::string name = className;
    for (size_t depth = 0; depth <= allClasses().size() && !name.empty(); ++depth) {
        if (name == baseName) return true;
        const auto* row = classNamed(name);
        if (!row) return false;
        // An empty base name stops the loop: QV_KKImageToolBase checked against another name fails
        // the first comparison, moves to "" and ends as false.
        name = row->baseClassName;
    }
    return false;
}

std::vector<const QV_KKToolClass*> QV_KKClassList::subclassesOfClass(const std::string& className) {
    std::vector<const QV_KKToolClass*> found;
    for (const auto* row : allClasses()) {
        // The class itself is left out because isKindOfClass accepts it; indirect descendants are
        // included.
        if (className != row->className && isKindOfClass(row->className, className)) found.push_back(row);
    }
    return found;
}

std::shared_ptr<QV_KKImageToolInfo> QV_KKImageToolInfo::toolInfoForToolClass(const std::string& className) {
    const auto* row = QV_KKClassList::classNamed(className);
    // A row needs its title and order functions to get a record; icon and subtools are optional.
    if (!row || !row->defaultTitle || !row->orderNum) return nullptr;
    auto info = std::make_shared<QV_KKImageToolInfo>();
    info->toolName = row->className;
    info->title = row->defaultTitle();
    info->iconImage = row->defaultIconImage ? row->defaultIconImage() : nullptr;
    // Subtool records are built right here, so a row whose subtools asked for its own record would
    // recurse without end.
    if (row->subtools) info->subtools = row->subtools();
    info->orderNum = row->orderNum();
    return info;
}

// The class's own record comes first, then its descendants in table order. Rows that yield no
// record are skipped, so the list holds no nulls.
std::vector<std::shared_ptr<QV_KKImageToolInfo>> QV_KKImageToolInfo::toolsWithToolClass(const std::string& className) {
    std::vector<std::shared_ptr<QV_KKImageToolInfo>> tools;
    if (auto own = toolInfoForToolClass(className)) tools.push_back(std::move(own));
    for (const auto* row : QV_KKClassList::subclassesOfClass(className)) {
        if (auto info = toolInfoForToolClass(row->className)) tools.push_back(std::move(info));
    }
    return tools;
}

std::vector<std::shared_ptr<QV_KKImageToolInfo>> QV_KKImageToolInfo::sortWithTools(
    std::vector<std::shared_ptr<QV_KKImageToolInfo>> tools) {
    // Entries must not be null. Compared as doubles, order numbers above 2^53 that differ by 1 can
    // tie and then keep their incoming order.
    std::stable_sort(tools.begin(), tools.end(), [](const auto& a, const auto& b) {
        return static_cast<double>(a->orderNum) < static_cast<double>(b->orderNum);
    });
    return tools;
}
