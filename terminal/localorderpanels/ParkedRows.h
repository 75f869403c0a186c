// The rows of the parked order page without a window: which local parked orders and server
// parked orders and parked cancels are listed, the text of each cell by column id, and the
// parked notice file of a user ("userdata/<user>.pks": 32-byte records of kind, value, key).
#pragma once
#include <map>
#include <string>

#include <wx/string.h>

#include "platform/ctp/CtpFields.h"
#include "terminal/localorder/LocalOrderRecords.h"

namespace parkedrows {

// Row kinds and their keys: "0,<QMID>", "1,<ParkedOrderID>", "2,<ParkedOrderActionID>".
enum { kLocal = 0, kServer = 1, kAction = 2 };
std::string Key(int kind, const std::string& id);

bool ShowLocal(const LocalParkedOrder& order, bool showSent, bool showDeleted);
// Server status '1' not sent, '2' sent, '3' deleted.
bool ShowServer(char status, bool showSent, bool showDeleted);

wxString LocalCell(const LocalParkedOrder& order, int columnId);
wxString ServerCell(const CThostFtdcParkedOrderField& order, int columnId);
wxString ActionCell(const CThostFtdcParkedOrderActionField& action, int columnId);

// The notice maps: id -> 0 not yet reported, 1 reported.
struct Notices {
    std::map<std::string, int> inserts;
    std::map<std::string, int> actions;
    bool Empty() const { return inserts.empty() && actions.empty(); }
};

// "userdata/<user as a file name>.pks" beside the program; empty for an empty user.
std::string NoticeFilePath(const std::string& userId);
// Today's file into the maps; a file of an earlier day is emptied; a missing, foreign or
// unreadable file leaves them empty. today: yyyymmdd of the local date.
void LoadNoticeFile(const std::string& path, int today, Notices& out);
// Makes the folder, then writes both maps (nothing when both are empty, the file kept as it
// is); false when the folder or the file could not be written, or notices have no path.
bool SaveNoticeFile(const std::string& path, const Notices& notices);
// yyyymmdd of the local date of a time.
int LocalDate(time_t t);

} // namespace parkedrows
