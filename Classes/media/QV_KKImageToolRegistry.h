#pragma once

#include "Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QV_KKImageEditor_QVViewController;
class QV_KKImageToolBase;
struct QV_KKImageToolInfo;

// One tool class as the editor finds it: its name, the name of the class it
// derives from, its class-level values and how to make one. A class whose
// defaultTitle is null has no tool values (it does not count as a tool
// class); one whose make is null cannot be made from its record.
struct QV_KKToolClass {
    const char* className;
    const char* baseClassName; // "" at the top of a chain
    std::string (*defaultTitle)();
    platform::ImageRef (*defaultIconImage)();
    uint64_t (*orderNum)();
    std::shared_ptr<QV_KKImageToolBase> (*make)(const std::shared_ptr<QV_KKImageEditor_QVViewController>&,
                                                const std::shared_ptr<QV_KKImageToolInfo>&);
    // The records the class offers below it (the editor's: every tool);
    // null: none.
    std::vector<std::shared_ptr<QV_KKImageToolInfo>> (*subtools)() = nullptr;
};

// The classes of the process that the editor can look through: a static
// table (QV_KKImageToolRegistry.cpp) with one row per tool class, in the
// order it lists them.
class QV_KKClassList {
public:
    // Every class of the table whose chain of base classes holds
    // `className` at any depth (the class itself left out), in table order.
    static std::vector<const QV_KKToolClass*> subclassesOfClass(const std::string& className);
    // The row of `className`, or null.
    static const QV_KKToolClass* classNamed(const std::string& className);
    // Whether `className` is `baseName` or derives from it.
    static bool isKindOfClass(const std::string& className, const std::string& baseName);
    // The whole table.
    static const std::vector<const QV_KKToolClass*>& allClasses();
};

// One record per tool class: what the toolbar shows and which class to make.
struct QV_KKImageToolInfo {
    std::string toolName, title;
    platform::ImageRef iconImage;
    std::vector<std::shared_ptr<QV_KKImageToolInfo>> subtools;
    uint64_t orderNum = 0;

    // A new record from the class's values, or null for a class unknown or
    // without tool values.
    static std::shared_ptr<QV_KKImageToolInfo> toolInfoForToolClass(const std::string& className);
    // The record of the class itself (when it has one) followed by those of
    // its derived classes that have one, in table order.
    static std::vector<std::shared_ptr<QV_KKImageToolInfo>> toolsWithToolClass(const std::string& className);
    // By orderNum ascending (stable among equals).
    static std::vector<std::shared_ptr<QV_KKImageToolInfo>> sortWithTools(
        std::vector<std::shared_ptr<QV_KKImageToolInfo>> tools);
};
