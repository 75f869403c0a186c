// Small helpers the module windows share: the current service and the user-operation log.
#pragma once
#include <cstdint>
#include <string>

#include "terminal/shell/CurrentService.h"

class CServiceProxy;
class wxExtGenericListCtrl;
class wxString;
struct ListAppearance;

namespace views {

// The registry's current service, or null.
using ::CurrentSvr;
// The colours of the list settings (and their font, with font set).
void ApplyListLook(wxExtGenericListCtrl* list, const ListAppearance& look, bool font);
// A column's width no narrower than its heading needs in the list's font.
int HeadingWidth(wxExtGenericListCtrl* list, const wxString& heading, int width);
// A user-operation log line (scrambled, "UserOper/UserOperate").
void LogUserOperation(const std::string& gbkText);

} // namespace views
