// Download of the brokerage's main-instrument page at start-up ("GET /maininstruments.htm" on
// the brokerage's web server), parsed into exchange id -> instrument ids. The quotation list
// takes the result after the login with StopMainInstrumentsFetch.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using MainInstrumentMap = std::map<std::string, std::vector<std::string>>;

// Starts the download when force is set or the group file still equals its backup. The address
// is "[http://]host[:port][/...]"; the port is 80 unless the address names one.
void FetchMainInstruments(const std::string& url, const std::string& groupFile, const std::string& backupFile,
                          bool force);
// True when both files hold the same groups, apart from the contents of "我的合约".
bool IsInstrumentGroupUpdateNeeded(const std::string& backupFile, const std::string& groupFile);
// Ends the download whatever its progress. True with the parsed page in out; false with out emptied.
bool StopMainInstrumentsFetch(MainInstrumentMap& out);

// The page has been parsed (the done flag).
bool IsMainInstrumentsFetchDone();

// The client's callbacks.
void OnMainInstrumentsConnected();
void OnMainInstrumentsData(const char* data, int32_t count);
// IPv4 address (network order) and port of "host[:port]"; false when the host cannot be resolved.
bool ParseHttpHostAddr(const std::string& host, uint32_t& ip, uint16_t& port);
// Adds the "key:id;id" lines of a page body to the map.
void ParseMainInstrumentsBody(const std::string& body, MainInstrumentMap& map);
// The request sent once connected.
std::string MainInstrumentsRequest(const std::string& host);
