#include "ZPSensitiveLogFields.h"

#include "Log.h"

void registerSensitiveLogFields() {
    for (const char* name : {"access_token", "token", "secret", "password", "paypassword", "mytoken",
                             "myuserpassword", "accesssecretkey", "accesskeyid", "voiptoken", "apnstoken",
                             "authorization", "publishurl"})
        platform::registerSensitiveField(name);
}
