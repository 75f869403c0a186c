// The registry's current service and its server list, as every window of the shell reaches them.
#pragma once

class CServiceProxy;
struct ServerParamData;

// Null when there is no registry or no current service.
CServiceProxy* CurrentSvr();
// Tests: the service CurrentSvr answers instead of the registry's (null: the registry again).
void OverrideCurrentSvr(CServiceProxy* svr);
ServerParamData* CurrentServerParam();
