// The endpoint table's test: each family's rows (Endpoints<Family>Test.cpp)
// make one call each; the request goes to a path of the client's endpoint
// table and carries the row's fields in wire order, its files and its
// signature.

#include "EndpointTestSupport.h"

#include "ZPEndpoints.h"

TEST_P(EndpointCallTest, SendsItsForm) {
    const EndpointCase& row = GetParam();
    if (!row.path.empty()) {
        EXPECT_NE(zpendpoints::find(row.path), nullptr) << row.path << " has no row in the endpoint table";
    }
    check(row, /*inWireOrder=*/true);
}
