// The organisation directory: companies, their department trees and
// employees, and each department's group room (Organisation.h).

#include "Organisation.h"

#include "Model.h"
#include "RoomMessages.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace devserver {

namespace {
// Its own namespace: the rooms' files beside it in a unity batch have
// helpers of the same names.
namespace org {

// Each statement tolerates existing objects, so the script can run on a database that already has
// them. UNIQUE (companyId, userId) puts a user in at most one department of a company, though in
// as many companies as they like. A NULL parentId marks a root department. No foreign keys are
// declared, so code that deletes a company or department must delete its dependent rows itself.
constexpr const char* kOrgSchema = R"sql(
CREATE TABLE IF NOT EXISTS org_companies (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  companyName TEXT NOT NULL,
  createUserId INTEGER NOT NULL,
  createTime INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS org_departments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  companyId INTEGER NOT NULL,
  parentId INTEGER,
  departName TEXT NOT NULL,
  createUserId INTEGER NOT NULL,
  roomId TEXT NOT NULL,
  createTime INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS org_departments_company ON org_departments (companyId);
CREATE INDEX IF NOT EXISTS org_departments_room ON org_departments (roomId);
CREATE TABLE IF NOT EXISTS org_employees (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  companyId INTEGER NOT NULL,
  departmentId INTEGER NOT NULL,
  userId INTEGER NOT NULL,
  role INTEGER NOT NULL,
  position TEXT NOT NULL DEFAULT '',
  createTime INTEGER NOT NULL,
  UNIQUE (companyId, userId)
);
CREATE INDEX IF NOT EXISTS org_employees_department ON org_employees (departmentId);
CREATE INDEX IF NOT EXISTS org_employees_user ON org_employees (userId);
)sql";

// Roles in a company: its creator manages it ("3", shown as the manager).
constexpr int64_t kCreatorRole = 3;
// Given to everyone who joins through employeeAdd, whatever role the request names.
constexpr int64_t kEmployeeRole = 1;
// Roles in a department's room: the creator owns it, employees are members.
constexpr int64_t kRoomOwner = 1;
// The two role scales are separate: 3 is the creator in org_employees but a plain member in
// room_members, so a value must not be copied from one table to the other.
constexpr int64_t kRoomMember = 3;
// The room control messages of a department's room.
constexpr int kRoomRenamed = 902;
constexpr int kRoomDeleted = 903;
constexpr int kMemberGone = 904;
constexpr int kMemberAdded = 907;

// The same limit applies to company and department names, positions and the search keyword.
constexpr std::size_t kNameBytes = 256;
constexpr int64_t kSearchLimit = 50;

// The part of a company row that the rights checks and room calls need; `creator` is compared with
// the signed-in user.
struct Company {
    int64_t id = 0;
    std::string name;
    int64_t creator = 0;
};

// An empty parentId means a root department, which departmentModify and departmentDelete refuse to
// touch.
struct Department {
    int64_t id = 0;
    int64_t companyId = 0;
    std::optional<int64_t> parentId;
    std::string name;
    std::string roomId;
};

// A missing company is an empty result here, not an error; the callers decide how to refuse.
std::optional<Company> companyRow(platform::Database& db, int64_t companyId) {
    auto rs = model::query(db, "SELECT id, companyName, createUserId FROM org_companies WHERE id = ?", companyId);
    if (!rs.next()) return std::nullopt;
    return Company{rs.int64ForColumn(0), rs.stringForColumn(1), rs.int64ForColumn(2)};
}

// The dereference at the end relies on fail leaving the function. `field` lets an endpoint name
// the request field that holds the id.
Company requireCompany(ApiCall& call, std::string_view field = "companyId") {
    auto company = companyRow(call.db(), call.id(field));
    if (!company) fail(code::kNotFound, "No such company");
    return *company;
}

std::optional<Department> departmentRow(platform::Database& db, int64_t departmentId) {
    auto rs = model::query(db, "SELECT id, companyId, parentId, departName, roomId FROM org_departments WHERE id = ?",
                           departmentId);
    if (!rs.next()) return std::nullopt;
    // The columns are read by position, so this must follow the order of the SELECT. parentId is
    // filled in afterwards, because a NULL has to stay distinct from a number.
    Department d{rs.int64ForColumn(0), rs.int64ForColumn(1), std::nullopt, rs.stringForColumn(3),
                 rs.stringForColumn(4)};
    if (!rs.columnIsNull(2)) d.parentId = rs.int64ForColumn(2);
    return d;
}

// This proves just that the department exists. An endpoint that also takes a company id must
// compare companyId itself.
Department requireDepartment(ApiCall& call, std::string_view field = "departmentId") {
    auto department = departmentRow(call.db(), call.id(field));
    if (!department) fail(code::kNotFound, "No such department");
    return *department;
}

// The employee's department in the company, when they are one.
std::optional<int64_t> departmentOf(platform::Database& db, int64_t companyId, int64_t userId) {
    // The table's unique pair of company and user means there is at most one row, so the first is
    // the answer.
    auto rs = model::query(db, "SELECT departmentId FROM org_employees WHERE companyId = ? AND userId = ?", companyId,
                           userId);
    if (!rs.next()) return std::nullopt;
    return rs.int64ForColumn(0);
}

// The creator passes as well, because companyCreate gives them an employee row and employeeDelete
// refuses to remove it.
void requireEmployee(ApiCall& call, int64_t companyId) {
    if (!departmentOf(call.db(), companyId, call.userId))
        fail(code::kNotPermitted, "Only employees of the company may do this");
}

// The right comes from the company row's createUserId; the role stored with an employee is not
// consulted.
void requireCreator(ApiCall& call, const Company& company) {
    if (company.creator != call.userId) fail(code::kNotPermitted, "Only the creator of the company may do this");
}

// A field that names the signed-in user: absent, or the user's own id.
void requireSelf(ApiCall& call, std::string_view field) {
    // An absent field passes, so the endpoints that use this go on with call.userId and not with
    // the field.
    if (call.has(field) && call.id(field) != call.userId)
        fail(code::kNotPermitted, "Only the own directory can be asked for or changed");
}

// Turns the row that `rs` stands on into JSON. The caller must have stepped to a row and selected
// all columns, since they are read by name. The nickname is looked up apart for each employee, so
// it is the user's current one. The last four fields are constants.
nlohmann::json employeeObject(platform::ResultSet& rs, platform::Database& db) {
    const int64_t userId = rs.int64ForColumn("userId");
    return {{"id", rs.int64ForColumn("id")},
            {"companyId", rs.int64ForColumn("companyId")},
            {"departmentId", rs.int64ForColumn("departmentId")},
            {"userId", userId},
            {"nickname", model::nicknameOf(db, userId)},
            {"role", rs.int64ForColumn("role")},
            {"position", rs.stringForColumn("position")},
            {"createTime", rs.int64ForColumn("createTime")},
            {"chatNum", 0},
            {"isCustomer", 0},
            {"isPause", 0},
            {"operationType", 0}};
}

nlohmann::json employeesOf(platform::Database& db, int64_t departmentId) {
    // Employees who joined in the same second are kept in a steady order by their row id.
    auto rs = model::query(db, "SELECT * FROM org_employees WHERE departmentId = ? ORDER BY createTime, id",
                           departmentId);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) list.push_back(employeeObject(rs, db));
    return list;
}

// Gives JSON null when the user is no employee of the company. employeeMove and employeePosition
// use it to answer with the row as it stands after their update.
nlohmann::json employeeByUser(platform::Database& db, int64_t companyId, int64_t userId) {
    auto rs = model::query(db, "SELECT * FROM org_employees WHERE companyId = ? AND userId = ?", companyId, userId);
    if (!rs.next()) return nullptr;
    return employeeObject(rs, db);
}

nlohmann::json departmentObject(platform::ResultSet& rs, platform::Database& db) {
    const int64_t id = rs.int64ForColumn("id");
    // Fetched ahead of the object because two fields need it. The entries of a braced list are
    // evaluated in order, so empNum reads the size before the list is moved into "employees"; with
    // the two swapped the count would be 0.
    auto employees = employeesOf(db, id);
    nlohmann::json d = {{"id", id},
                        {"companyId", rs.int64ForColumn("companyId")},
                        {"departName", rs.stringForColumn("departName")},
                        {"createUserId", rs.int64ForColumn("createUserId")},
                        {"createTime", rs.int64ForColumn("createTime")},
                        {"roomId", rs.stringForColumn("roomId")},
                        {"type", 0},
                        {"empNum", employees.size()},
                        {"employees", std::move(employees)}};
    // A root department's object has no "parentId" at all, rather than a null or a 0.
    if (!rs.columnIsNull("parentId")) d["parentId"] = rs.int64ForColumn("parentId");
    return d;
}

nlohmann::json departmentsOf(platform::Database& db, int64_t companyId) {
    // Ids grow with each insert and a department is created under an existing parent, so ordering
    // by id puts parents ahead of their children.
    auto rs = model::query(db, "SELECT * FROM org_departments WHERE companyId = ? ORDER BY id", companyId);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) list.push_back(departmentObject(rs, db));
    return list;
}

nlohmann::json departmentById(platform::Database& db, int64_t departmentId) {
    auto rs = model::query(db, "SELECT * FROM org_departments WHERE id = ?", departmentId);
    if (!rs.next()) return nullptr;
    return departmentObject(rs, db);
}

// Builds the reply for one company, or JSON null when it is gone. `withDepartments` adds the whole
// tree with its employees, which costs a query for each department and a nickname lookup for each
// employee; without it the reply holds the company's own fields, the root ids and the head count.
nlohmann::json companyObject(platform::Database& db, int64_t companyId, bool withDepartments) {
    auto rs = model::query(db, "SELECT * FROM org_companies WHERE id = ?", companyId);
    if (!rs.next()) return nullptr;
    nlohmann::json c = {{"id", companyId},
                        {"companyName", rs.stringForColumn("companyName")},
                        {"createUserId", rs.int64ForColumn("createUserId")},
                        {"createTime", rs.int64ForColumn("createTime")},
                        {"type", 0},
                        {"noticeContent", ""},
                        {"noticeTime", 0}};
    rs.close();
    // The ids go out as a list, although companyCreate makes one root and departmentCreate gives
    // each further department a parent: a company whose root is 7 answers [7].
    auto roots = model::query(db, "SELECT id FROM org_departments WHERE companyId = ? AND parentId IS NULL ORDER BY id",
                              companyId);
    nlohmann::json rootIds = nlohmann::json::array();
    while (roots.next()) rootIds.push_back(roots.int64ForColumn(0));
    roots.close();
    c["rootDpartId"] = std::move(rootIds);
    auto count = model::query(db, "SELECT COUNT(*) FROM org_employees WHERE companyId = ?", companyId);
    c["empNum"] = count.next() ? count.int64ForColumn(0) : 0;
    count.close();
    if (withDepartments) c["departments"] = departmentsOf(db, companyId);
    return c;
}

// ---- the departments' rooms

void sendAfterCommit(ApiCall& call, RoomMessage message) {
    // The callback runs after this function has returned, so the message is moved into it, while
    // the options are captured by reference and have to outlive it. Room changes go through here
    // so that the XMPP side hears of them once the database holds them.
    const Options& options = call.options();
    call.afterCommit([&options, message = std::move(message)] { sendRoomMessages(options, {message}); });
}

// The room's address, name and settings. `switches` is passed on unread in the message that greets
// a new member.
struct RoomRow {
    std::string jid;
    std::string name;
    std::string switches;
};

// An empty result means the room no longer exists. The functions that join, leave, rename and
// destroy then do nothing, so a change in the directory still goes through.
std::optional<RoomRow> roomRow(platform::Database& db, const std::string& roomId) {
    auto rs = model::query(db, "SELECT jid, name, switches FROM rooms WHERE id = ?", roomId);
    if (!rs.next()) return std::nullopt;
    return RoomRow{rs.stringForColumn(0), rs.stringForColumn(1), rs.stringForColumn(2)};
}

// Names the signed-in user as the one acting and `member` as the one concerned. A member of 0
// means that nobody in particular is concerned, as when a room is renamed or deleted, and leaves
// the name empty.
RoomMessageParties partiesOf(ApiCall& call, const std::string& roomId, const RoomRow& room, int64_t member) {
    return {room.jid, roomId, call.userId, model::nicknameOf(call.db(), call.userId), member,
            member ? model::nicknameOf(call.db(), member) : std::string()};
}

// A new room for a department, owned by the company's creator, on this
// server and (once committed) on the XMPP server; its id.
std::string makeRoom(ApiCall& call, const std::string& name, int64_t creator) {
    auto& db = call.db();
    // Two independent random ids: roomId is the key used in the database tables, jid the room's
    // name towards the XMPP server.
    const std::string roomId = model::randomHex(12);
    const std::string jid = model::randomHex(16);
    model::exec(db,
                "INSERT INTO rooms (id, jid, name, userId, createTime, updateTime) VALUES (?, ?, ?, ?, ?, ?)",
                roomId, jid, name, creator, call.nowSeconds(), call.nowSeconds());
    // The owner's membership is written here, so when companyCreate adds the creator as an
    // employee, joinRoom finds them present and sends nothing.
    model::exec(db, "INSERT INTO room_members (roomId, userId, nickname, role, createTime) VALUES (?, ?, ?, ?, ?)",
                roomId, creator, model::nicknameOf(db, creator), kRoomOwner, call.nowSeconds());
    RoomMessage made;
    made.roomJid = jid;
    // There is no control message for a new room: the null body leaves just the creation and the
    // owner's affiliation.
    made.body = nullptr;
    made.create = true;
    made.affiliations[creator] = "owner";
    sendAfterCommit(call, std::move(made));
    return roomId;
}

bool inRoom(platform::Database& db, const std::string& roomId, int64_t userId) {
    auto rs = model::query(db, "SELECT 1 FROM room_members WHERE roomId = ? AND userId = ?", roomId, userId);
    return rs.next();
}

void joinRoom(ApiCall& call, const std::string& roomId, int64_t userId) {
    auto& db = call.db();
    const auto room = roomRow(db, roomId);
    // Joining twice has no effect: a present member gets neither a second row nor a second
    // message.
    if (!room || inRoom(db, roomId, userId)) return;
    model::exec(db, "INSERT INTO room_members (roomId, userId, nickname, role, createTime) VALUES (?, ?, ?, ?, ?)",
                roomId, userId, model::nicknameOf(db, userId), kRoomMember, call.nowSeconds());
    RoomMessage added;
    added.roomJid = room->jid;
    // The new member is named as a recipient of their own, besides the room the message is for.
    added.alsoTo = {userId};
    added.body = roomMessageBody(kMemberAdded, partiesOf(call, roomId, *room, userId), room->name, call.now);
    // Set after the body is built, since the assignment above replaces the whole body.
    added.body["other"] = room->switches;
    added.affiliations[userId] = "member";
    sendAfterCommit(call, std::move(added));
}

// The room's owner stays: the creator owns every department's room.
void leaveRoom(ApiCall& call, const std::string& roomId, int64_t userId) {
    auto& db = call.db();
    const auto room = roomRow(db, roomId);
    if (!room || !inRoom(db, roomId, userId)) return;
    // Ownership is read from the rooms table. When employeeMove puts the creator in another
    // department, they therefore stay in the old department's room as its owner.
    auto owner = model::query(db, "SELECT 1 FROM rooms WHERE id = ? AND userId = ?", roomId, userId);
    if (owner.next()) return;
    owner.close();
    RoomMessage gone;
    gone.roomJid = room->jid;
    gone.alsoTo = {userId};
    gone.body = roomMessageBody(kMemberGone, partiesOf(call, roomId, *room, userId), "", call.now);
    // Affiliation "none" takes away the standing membership, and the kick removes the user from
    // the room if they are in it at that moment.
    gone.affiliations[userId] = "none";
    gone.kick = {userId};
    sendAfterCommit(call, std::move(gone));
    model::exec(db, "DELETE FROM room_members WHERE roomId = ? AND userId = ?", roomId, userId);
}

void renameRoom(ApiCall& call, const std::string& roomId, const std::string& name) {
    const auto room = roomRow(call.db(), roomId);
    if (!room) return;
    // The row is changed at once, while the message that tells the members waits for the commit.
    model::exec(call.db(), "UPDATE rooms SET name = ?, updateTime = ? WHERE id = ?", name, call.nowSeconds(), roomId);
    RoomMessage renamed;
    renamed.roomJid = room->jid;
    renamed.body = roomMessageBody(kRoomRenamed, partiesOf(call, roomId, *room, 0), name, call.now);
    sendAfterCommit(call, std::move(renamed));
}

void destroyRoom(ApiCall& call, const std::string& roomId) {
    auto& db = call.db();
    const auto room = roomRow(db, roomId);
    if (!room) return;
    RoomMessage gone;
    gone.roomJid = room->jid;
    // The recipients must be collected before the membership rows are deleted below; afterwards
    // there would be nobody left to name.
    auto rs = model::query(db, "SELECT userId FROM room_members WHERE roomId = ? ORDER BY userId", roomId);
    while (rs.next()) gone.alsoTo.push_back(rs.int64ForColumn(0));
    rs.close();
    gone.body = roomMessageBody(kRoomDeleted, partiesOf(call, roomId, *room, 0), "", call.now);
    gone.destroy = true;
    sendAfterCommit(call, std::move(gone));
    // Members and notices refer to the room by its id and are deleted by hand, with the room's own
    // row last.
    model::exec(db, "DELETE FROM room_members WHERE roomId = ?", roomId);
    model::exec(db, "DELETE FROM room_notices WHERE roomId = ?", roomId);
    model::exec(db, "DELETE FROM rooms WHERE id = ?", roomId);
}

// Gives an empty id when the department is gone; no room is found under that id, so leaveRoom
// returns without doing anything.
std::string roomOfDepartment(platform::Database& db, int64_t departmentId) {
    auto d = departmentRow(db, departmentId);
    return d ? d->roomId : std::string();
}

// ---- employees

void addEmployee(ApiCall& call, const Company& company, const Department& department, int64_t userId,
                 int64_t role) {
    // The caller has to make sure that the user is not in the company yet, as the table allows one
    // row for each pair: employeeAdd filters those out, and companyCreate starts with an empty
    // company. The position starts as empty text.
    model::exec(call.db(),
                "INSERT INTO org_employees (companyId, departmentId, userId, role, createTime) VALUES (?, ?, ?, ?, ?)",
                company.id, department.id, userId, role, call.nowSeconds());
    joinRoom(call, department.roomId, userId);
}

void removeEmployee(ApiCall& call, int64_t companyId, int64_t userId) {
    // The department has to be looked up before the row is deleted, because it is the way to the
    // room the user must leave. A user who is no employee is passed over, so an id given twice to
    // employeeDelete does nothing the second time.
    const auto departmentId = departmentOf(call.db(), companyId, userId);
    if (!departmentId) return;
    leaveRoom(call, roomOfDepartment(call.db(), *departmentId), userId);
    model::exec(call.db(), "DELETE FROM org_employees WHERE companyId = ? AND userId = ?", companyId, userId);
}

std::string nameField(ApiCall& call, std::string_view field) { return call.text(field, kNameBytes); }

// ---- endpoints

nlohmann::json companiesOfUser(ApiCall& call) {
    // The field is checked but not used: the query below takes the signed-in user.
    requireSelf(call, "userId");
    auto& db = call.db();
    auto rs = model::query(db, "SELECT companyId FROM org_employees WHERE userId = ? ORDER BY companyId", call.userId);
    // The ids are gathered and the result set closed first, as building each company runs several
    // queries of its own.
    std::vector<int64_t> ids;
    while (rs.next()) ids.push_back(rs.int64ForColumn(0));
    rs.close();
    nlohmann::json list = nlohmann::json::array();
    for (int64_t id : ids) list.push_back(companyObject(db, id, true));
    return list;
}

nlohmann::json companyCreate(ApiCall& call) {
    requireSelf(call, "createUserId");
    auto& db = call.db();
    const std::string name = nameField(call, "companyName");
    model::exec(db, "INSERT INTO org_companies (companyName, createUserId, createTime) VALUES (?, ?, ?)", name,
                call.userId, call.nowSeconds());
    // lastInsertRowId must be read right here: makeRoom inserts further rows and would change it.
    // The order of the steps follows from the ids: the department row needs those of the company
    // and the room, and the employee row that of the department.
    const Company company{db.lastInsertRowId(), name, call.userId};
    const std::string roomId = makeRoom(call, name, call.userId);
    // The root department takes the company's name and gets a NULL parent, which is how other code
    // finds it.
    model::exec(db,
                "INSERT INTO org_departments (companyId, parentId, departName, createUserId, roomId, createTime) "
                "VALUES (?, NULL, ?, ?, ?, ?)",
                company.id, name, call.userId, roomId, call.nowSeconds());
    const Department root{db.lastInsertRowId(), company.id, std::nullopt, name, roomId};
    // Without this row the creator would fail requireEmployee in their own company and it would be
    // missing from companiesOfUser.
    addEmployee(call, company, root, call.userId, kCreatorRole);
    return companyObject(db, company.id, true);
}

// The root departments carry the company's name, their rooms too.
nlohmann::json companyModify(ApiCall& call) {
    auto& db = call.db();
    const Company company = requireCompany(call);
    requireCreator(call, company);
    const std::string name = nameField(call, "companyName");
    model::exec(db, "UPDATE org_companies SET companyName = ? WHERE id = ?", name, company.id);
    // The same condition selects the rooms here and the departments in the update below, so that
    // both get the new name.
    auto rs = model::query(db, "SELECT roomId FROM org_departments WHERE companyId = ? AND parentId IS NULL",
                           company.id);
    std::vector<std::string> rooms;
    while (rs.next()) rooms.push_back(rs.stringForColumn(0));
    rs.close();
    model::exec(db, "UPDATE org_departments SET departName = ? WHERE companyId = ? AND parentId IS NULL", name,
                company.id);
    for (const auto& roomId : rooms) renameRoom(call, roomId, name);
    // The reply leaves out the departments, so a client that shows the root's name has to take it
    // from the company.
    return companyObject(db, company.id, false);
}

// An employee leaves; the creator leaving dissolves the company.
nlohmann::json companyQuit(ApiCall& call) {
    requireSelf(call, "userId");
    auto& db = call.db();
    const Company company = requireCompany(call);
    requireEmployee(call, company.id);
    // For an ordinary employee just their own row and room membership go; the company remains.
    if (company.creator != call.userId) {
        removeEmployee(call, company.id, call.userId);
        return nullptr;
    }
    // The room ids are stored in the department rows, so they are read and the rooms destroyed
    // before those rows are deleted.
    auto rs = model::query(db, "SELECT roomId FROM org_departments WHERE companyId = ?", company.id);
    std::vector<std::string> rooms;
    while (rs.next()) rooms.push_back(rs.stringForColumn(0));
    rs.close();
    for (const auto& roomId : rooms) destroyRoom(call, roomId);
    model::exec(db, "DELETE FROM org_employees WHERE companyId = ?", company.id);
    model::exec(db, "DELETE FROM org_departments WHERE companyId = ?", company.id);
    model::exec(db, "DELETE FROM org_companies WHERE id = ?", company.id);
    return nullptr;
}

nlohmann::json companySearch(ApiCall& call) {
    // The field name is spelled "keyworld" in the request and must stay so for clients to be
    // understood.
    const std::string keyword = call.text("keyworld", kNameBytes);
    // instr looks for the keyword as plain text, so '%' and '_' have no special meaning as they
    // would with LIKE, and upper and lower case differ.
    auto rs = model::query(call.db(),
                           "SELECT id FROM org_companies WHERE instr(companyName, ?) > 0 ORDER BY id LIMIT ?",
                           keyword, kSearchLimit);
    std::vector<int64_t> ids;
    while (rs.next()) ids.push_back(rs.int64ForColumn(0));
    rs.close();
    nlohmann::json list = nlohmann::json::array();
    // Any signed-in user may search, so the result gives head counts but no departments or
    // employees.
    for (int64_t id : ids) list.push_back(companyObject(call.db(), id, false));
    return list;
}

nlohmann::json departmentList(ApiCall& call) {
    const Company company = requireCompany(call);
    // The check comes before the page is looked at, so someone outside the company is refused on
    // later pages too.
    requireEmployee(call, company.id);
    // One page holds every department.
    if (call.pageIndex() > 0) return nlohmann::json::array();
    return departmentsOf(call.db(), company.id);
}

nlohmann::json departmentCreate(ApiCall& call) {
    auto& db = call.db();
    const Company company = requireCompany(call);
    requireCreator(call, company);
    const std::string name = nameField(call, "departName");
    std::optional<Department> parent;
    // The field is first read as text to learn whether it was sent, and then as an id. Without it
    // the new department goes under the company's root, the one with the lowest id should there be
    // several.
    if (call.optionalText("parentId", 32)) {
        parent = requireDepartment(call, "parentId");
    } else {
        auto rs = model::query(db, "SELECT id FROM org_departments WHERE companyId = ? AND parentId IS NULL "
                                   "ORDER BY id LIMIT 1", company.id);
        if (rs.next()) parent = departmentRow(db, rs.int64ForColumn(0));
    }
    // One refusal covers both a company without a root and a parent that belongs to another
    // company, which would otherwise join two trees.
    if (!parent || parent->companyId != company.id) fail(code::kNotFound, "No such department in this company");
    const std::string roomId = makeRoom(call, name, company.creator);
    model::exec(db,
                "INSERT INTO org_departments (companyId, parentId, departName, createUserId, roomId, createTime) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                company.id, parent->id, name, call.userId, roomId, call.nowSeconds());
    // The insert just above was the last one, so this is the new department's id. Reading the row
    // back gives the reply the same form as the list has.
    return departmentById(db, db.lastInsertRowId());
}

// For endpoints whose request names just a department: the company is taken from the department's
// row, so the rights are checked against its real owner.
Company companyOfDepartment(ApiCall& call, const Department& department) {
    auto company = companyRow(call.db(), department.companyId);
    if (!company) fail(code::kNotFound, "No such company");
    return *company;
}

nlohmann::json departmentModify(ApiCall& call) {
    auto& db = call.db();
    const Department department = requireDepartment(call);
    requireCreator(call, companyOfDepartment(call, department));
    // The root shares its name with the company, and companyModify changes both together; a rename
    // here would let them drift apart.
    if (!department.parentId) fail(code::kConflict, "The root department is named after the company: rename that");
    // This endpoint reads "dpartmentName", whereas departmentCreate reads "departName".
    const std::string name = nameField(call, "dpartmentName");
    model::exec(db, "UPDATE org_departments SET departName = ? WHERE id = ?", name, department.id);
    renameRoom(call, department.roomId, name);
    return departmentById(db, department.id);
}

// The department and everything below it, itself first.
std::vector<Department> subtreeOf(platform::Database& db, const Department& top) {
    // The list is both the result and the queue of departments still to be searched. If 1 has the
    // children 2 and 3, and 2 has 4, it grows from [1] to [1, 2, 3] and then to [1, 2, 3, 4]. It
    // is walked by index because push_back may move the elements and would invalidate iterators.
    std::vector<Department> found{top};
    // Ids already found are skipped, so the loop ends even if the parent links formed a ring.
    std::set<int64_t> seen{top.id};
    for (std::size_t i = 0; i < found.size(); ++i) {
        auto rs = model::query(db, "SELECT id FROM org_departments WHERE parentId = ? ORDER BY id", found[i].id);
        std::vector<int64_t> children;
        while (rs.next()) children.push_back(rs.int64ForColumn(0));
        rs.close();
        for (int64_t id : children)
            if (seen.insert(id).second)
                if (auto d = departmentRow(db, id)) found.push_back(*d);
    }
    return found;
}

// Deletes the department with its sub-departments, their employees and
// rooms; never one that holds the creator, nor the root.
nlohmann::json departmentDelete(ApiCall& call) {
    auto& db = call.db();
    const Department department = requireDepartment(call);
    const Company company = companyOfDepartment(call, department);
    requireCreator(call, company);
    if (!department.parentId) fail(code::kConflict, "The root department goes with its company only");
    // The creator may sit deep inside the branch, so the whole subtree is compared before anything
    // is deleted, and a refusal leaves it untouched.
    const auto creatorIn = departmentOf(db, company.id, company.creator);
    const auto subtree = subtreeOf(db, department);
    for (const auto& d : subtree)
        if (creatorIn && *creatorIn == d.id)
            fail(code::kConflict, "The department holds the creator of the company");
    // The subtree was listed in full beforehand, so deleting from the top down loses no children.
    // The room is destroyed as a whole instead of each employee leaving it, which would send a
    // message for each of them.
    for (const auto& d : subtree) {
        destroyRoom(call, d.roomId);
        model::exec(db, "DELETE FROM org_employees WHERE departmentId = ?", d.id);
        model::exec(db, "DELETE FROM org_departments WHERE id = ?", d.id);
    }
    return nullptr;
}

nlohmann::json departmentEmployees(ApiCall& call) {
    // The company comes from the department's row, so any employee of it can list any of its
    // departments, not just their own.
    const Department department = requireDepartment(call);
    requireEmployee(call, department.companyId);
    return employeesOf(call.db(), department.id);
}

// Any employee invites; users already in the company stay where they are.
// The reply is the department's employees after the addition.
nlohmann::json employeeAdd(ApiCall& call) {
    auto& db = call.db();
    const Company company = requireCompany(call);
    const Department department = requireDepartment(call);
    // Both ids come from the request. Unchecked, an employee could be stored under one company
    // with a department of another.
    if (department.companyId != company.id) fail(code::kNotFound, "No such department in this company");
    requireEmployee(call, company.id);
    const auto ids = call.idList("userId");
    if (ids.empty()) failBadField("userId", "names nobody");
    // Users are checked in one pass and added in the next, so an unknown user id refuses the
    // request before any row is written or message queued.
    std::vector<int64_t> adding;
    std::set<int64_t> seen;
    for (int64_t id : ids) {
        // For the ids 5, 5 and 8, with 8 already in the company, just one 5 is kept. If nobody
        // remains, the request still succeeds and returns the department unchanged.
        if (!seen.insert(id).second || departmentOf(db, company.id, id)) continue;
        model::requireUser(db, id);
        adding.push_back(id);
    }
    // Roles come from the company, never from the request ("roleArray").
    for (int64_t id : adding) addEmployee(call, company, department, id, kEmployeeRole);
    return employeesOf(db, department.id);
}

nlohmann::json employeeGet(ApiCall& call) {
    auto& db = call.db();
    // "employeeId" is the id of the employee row, not a user id; the same user has a different one
    // in each company.
    auto rs = model::query(db, "SELECT * FROM org_employees WHERE id = ?", call.id("employeeId"));
    if (!rs.next()) fail(code::kNotFound, "No such employee");
    // The company is known only from the row itself, so the permission check has to follow the
    // read. The object is built before the result set closes, as it reads from the current row.
    const int64_t companyId = rs.int64ForColumn("companyId");
    auto employee = employeeObject(rs, db);
    rs.close();
    requireEmployee(call, companyId);
    return employee;
}

nlohmann::json employeeMove(ApiCall& call) {
    auto& db = call.db();
    const Company company = requireCompany(call);
    requireCreator(call, company);
    const int64_t userId = call.id("userId");
    const auto current = departmentOf(db, company.id, userId);
    // This must come before `current` is dereferenced further down.
    if (!current) fail(code::kNotFound, "This user is not an employee of the company");
    const Department target = requireDepartment(call, "newDepartmentId");
    if (target.companyId != company.id) fail(code::kNotFound, "No such department in this company");
    if (target.id == *current) fail(code::kConflict, "The employee is in this department already");
    // The old room is found through the department read earlier, so leaving it does not depend on
    // the update below.
    leaveRoom(call, roomOfDepartment(db, *current), userId);
    // The row is changed in place, so the employee keeps their row id, role, position and joining
    // time.
    model::exec(db, "UPDATE org_employees SET departmentId = ? WHERE companyId = ? AND userId = ?", target.id,
                company.id, userId);
    joinRoom(call, target.roomId, userId);
    return employeeByUser(db, company.id, userId);
}

// The creator sets anyone's position, an employee their own.
nlohmann::json employeePosition(ApiCall& call) {
    auto& db = call.db();
    const Company company = requireCompany(call);
    const int64_t userId = call.id("userId");
    if (userId != call.userId) requireCreator(call, company);
    // Needed for the user's own case as well, since nothing before it shows that they belong to
    // the company.
    if (!departmentOf(db, company.id, userId)) fail(code::kNotFound, "This user is not an employee of the company");
    // A request without a position clears it to empty text.
    const std::string position = call.optionalText("position", kNameBytes).value_or("");
    model::exec(db, "UPDATE org_employees SET position = ? WHERE companyId = ? AND userId = ?", position, company.id,
                userId);
    return employeeByUser(db, company.id, userId);
}

nlohmann::json employeeDelete(ApiCall& call) {
    auto& db = call.db();
    const Department department = requireDepartment(call);
    const Company company = companyOfDepartment(call, department);
    requireCreator(call, company);
    const auto ids = call.idList("userIds");
    if (ids.empty()) failBadField("userIds", "names nobody");
    // The whole list is checked before the first removal, so one wrong id leaves everyone in
    // place. The user must be in the named department; being elsewhere in the company is refused.
    for (int64_t id : ids) {
        // The creator goes through companyQuit, which dissolves the company; removing them here
        // would leave it without anyone in charge.
        if (id == company.creator) fail(code::kConflict, "The creator of the company cannot be removed");
        const auto in = departmentOf(db, company.id, id);
        if (!in || *in != department.id) fail(code::kNotFound, "This user is not an employee of the department");
    }
    for (int64_t id : ids) removeEmployee(call, company.id, id);
    return nullptr;
}

} // namespace org
} // namespace

// Must run before any endpoint here is called, as they all use these tables. A failure throws, so
// the caller cannot carry on unaware without them.
void openOrganisation(platform::Database& db) {
    if (!db.executeStatements(org::kOrgSchema))
        throw std::runtime_error("cannot create the organisation tables: " + db.lastErrorMessage());
}

void requireOrganisationRoomAccess(platform::Database& db, const std::string& roomId, int64_t userId) {
    auto rs = model::query(db, "SELECT companyId FROM org_departments WHERE roomId = ?", roomId);
    // A room that belongs to no department passes, so this can be called for any room.
    if (!rs.next()) return;
    const int64_t companyId = rs.int64ForColumn(0);
    rs.close();
    // The test is for the company, not the department: an employee of one department may enter the
    // room of another in the same company.
    if (!org::departmentOf(db, companyId, userId))
        fail(code::kNotPermitted, "The room of a department is for the employees of its company");
}

// Meant for changes to a room's members made from outside the directory. It refuses everyone, the
// creator too, because joinRoom and leaveRoom keep the members in step with the employees.
void requireNoOrganisationRoom(platform::Database& db, const std::string& roomId) {
    auto rs = model::query(db, "SELECT 1 FROM org_departments WHERE roomId = ?", roomId);
    if (rs.next()) fail(code::kNotPermitted, "The members of a department's room follow the department");
}

// Each endpoint needs a login token; the finer rights are checked inside the functions. The paths
// are the lookup keys, so spellings such as "departmemt" and "modifyDpart" must stay as clients
// send them.
void addOrganisationEndpoints(EndpointTable& table) {
    table["org/company/getByUserId"] = {Access::Token, org::companiesOfUser};
    table["org/company/create"] = {Access::Token, org::companyCreate};
    table["org/company/modify"] = {Access::Token, org::companyModify};
    table["org/company/quit"] = {Access::Token, org::companyQuit};
    table["org/company/search"] = {Access::Token, org::companySearch};
    table["org/department/list"] = {Access::Token, org::departmentList};
    table["org/department/create"] = {Access::Token, org::departmentCreate};
    table["org/department/modify"] = {Access::Token, org::departmentModify};
    table["org/department/delete"] = {Access::Token, org::departmentDelete};
    table["org/departmemt/empList"] = {Access::Token, org::departmentEmployees};
    table["org/employee/add"] = {Access::Token, org::employeeAdd};
    table["org/employee/get"] = {Access::Token, org::employeeGet};
    table["org/employee/modifyDpart"] = {Access::Token, org::employeeMove};
    table["org/employee/modifyPosition"] = {Access::Token, org::employeePosition};
    table["org/employee/delete"] = {Access::Token, org::employeeDelete, true};
}

} // namespace devserver
