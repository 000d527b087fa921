// Records as JSON objects: {"type":25,"variant":0,"from":12,...} with the
// structure's member names. Texts are UTF-8 strings, blobs hexadecimal
// strings, GUIDs "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", item arrays JSON
// arrays (their count fields follow from the array). A type without a layout
// has only "type" and "variant".
#pragma once

#include <string>

#include "Json.h"
#include "wire/Records.h"

namespace testserver {

// The logon password is written as "***": the log never holds it.
JsonValue RecordToJson(const RECORD_HEADER& record);
// A new record (free it with FreeRecord), or null with an error text. Members
// not given stay 0 or empty; unknown member names are an error.
RECORD_HEADER* RecordFromJson(const JsonValue& json, std::string* error);

}  // namespace testserver
