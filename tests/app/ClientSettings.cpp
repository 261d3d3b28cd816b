/*
 * Sets the HTTP request time-out in a VantorelApiHelper's client configuration.
 */
#include "ClientSettings.h"

#include "VantorelApiHelper.h"
#include "api/ApiConfiguration.h"

#include <cpprest/http_client.h>

namespace vantorel::testing {

void SetRequestTimeout(VantorelApiHelper& api, std::chrono::seconds timeout)
{
    // The settings are read, changed and written back whole.
    web::http::client::http_client_config settings = api.configuration->getHttpConfig();
    settings.set_timeout(timeout);
    api.configuration->setHttpConfig(settings);
}

}  // namespace vantorel::testing
