// Small helpers the module windows share: the current service and the user-operation log.
#pragma once
#include <cstdint>
#include <string>

#include "terminal/shell/CurrentService.h"

class CServiceProxy;
class wxExtGenericListCtrl;
struct ListAppearance;

namespace views {

// The registry's current service, or null.
using ::CurrentSvr;
// The colours of the list settings (and their font, with font set).
void ApplyListLook(wxExtGenericListCtrl* list, const ListAppearance& look, bool font);
// A user-operation log line (scrambled, "UserOper/UserOperate").
void LogUserOperation(const std::string& gbkText);

} // namespace views
