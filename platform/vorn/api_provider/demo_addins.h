#pragma once

#include <QByteArray>
#include <QString>

namespace Vorn {
namespace ApiProvider {

class Controller;

// The add-ins that the demo shows as having connected to the client, from the top level of the
// demo service's fixture:
//   "addins": [
//     {
//       "name": "Desk Notes",              required
//       "vendor": "...", "description": "...", "version": "1.0",  optional texts
//       "state": "accepted",               optional: "accepted", "rejected" or "waiting" (default)
//       "connected": true                  optional, default false
//     }
//   ]
// No transport brings real add-ins to the client; these enter through the controller's
// addConnector() as one would.
class DemoAddins
{
public:
    // Adds the fixture's add-ins to the controller; returns how many. Entries without a name and
    // unknown states are left out; a fixture that is not a JSON object adds none.
    static int add(const QByteArray& fixture, Controller& controller);
    // The same from the installation's "demo_service.json"; a missing file adds none.
    static int addFromDemo(const QString& applicationDirectory, Controller& controller);
};

} // namespace ApiProvider
} // namespace Vorn
