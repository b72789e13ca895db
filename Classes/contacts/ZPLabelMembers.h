#pragma once

#include <cstddef>
#include <string>
#include <vector>

class QV_ZPLabelObject;

// What the label screens share about a label's members: the member ids of
// its comma-joined list, their names as the rows show them, the row title
// "name (count)", and the member pruning each label screen runs on the
// labels it loads. Main thread only (the names come from the friend table).
namespace ZPLabelMembers {

// The ids of a comma-joined list in their order; empty entries dropped.
std::vector<std::string> split(const std::string& list);
// The ids joined by ",".
std::string join(const std::vector<std::string>& ids);

// The stored nickname of a member, or its id when the friend table has no
// row (or no nickname) for it, so that such a member still shows.
std::string memberName(const std::string& id);
// The members' names in member order, joined by ", ".
std::string memberNames(const QV_ZPLabelObject& label);
// "name (number of members)".
std::string rowTitle(const QV_ZPLabelObject& label);

// Tidies the member list: empty entries and repeated ids go, every other
// id stays in its place, also one without a friend row here (the server
// still has it as a member; dropping it here would drop it there with the
// next member update). The label is stored when the list changed.
void prune(QV_ZPLabelObject& label);

} // namespace ZPLabelMembers
