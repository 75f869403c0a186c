/*
 * Looks the host up anew on each call by casting the top window; null before the application
 * object exists.
 */
#include "terminal/shell/OrderToolBarHost.h"

#include <wx/app.h>
#include <wx/window.h>

IQuotToolBarHost* QuotToolBarHost() {
    return wxTheApp ? dynamic_cast<IQuotToolBarHost*>(wxTheApp->GetTopWindow()) : nullptr;
}
