#pragma once

// What the tests of the XMPP back end share.

#include "support/backend_signing.h"
#include "support/private_xmpp_server.h"
#include "support/xmpp_peer.h"
#include "vorn/backend/connection.h"
#include "vorn/xmpp/service.h"

namespace XmppTest {

using Vorn::Backend::Connection;
using Vorn::Backend::SignInResult;

const int Wait = XmppPeer::Timeout;

using BackendTest::Signing;
using BackendTest::waitForSignal;

// The login address of the private server.
inline QString loginAddress(const PrivateXmppServer& server)
{
    return QStringLiteral("xmpp://%1:%2").arg(server.host()).arg(server.port());
}

} // namespace XmppTest
