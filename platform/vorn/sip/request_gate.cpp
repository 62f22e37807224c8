/*
 * Puts the program's own listeners between the belle-sip provider and the library's listener, so
 * that arriving requests are screened, session descriptions rewritten and password requests held
 * back before the library acts on them. The constructor finds the provider and listener in the
 * library's signalling object and swaps the gate in; what passes is then handed on through the
 * library listener's method table. State is shared by the gate object and its three listeners and
 * lives until the last of them lets go. A count in it says whether the library may have the
 * password at the moment. beforeIteration() has to be called again whenever refreshers may have
 * added listeners, as it restores the order that count relies on.
 */
#include "vorn/sip/request_gate.h"

#include "zu/core/logging/logging.h"

#include <belle-sip/belle-sip.h>
#include <linphone/core.h>

#include <cstring>
#include <utility>

extern "C" {
// Exported by the libraries, declared only in headers Debian does not ship.
void* linphone_core_get_sal(LinphoneCore* core);
void* belle_sip_object_get_interface_methods(belle_sip_object_t* object, belle_sip_interface_id_t id);
void belle_sip_provider_add_internal_sip_listener(
    belle_sip_provider_t* provider, belle_sip_listener_t* listener, int prepend);
void belle_sip_provider_remove_internal_sip_listener(belle_sip_provider_t* provider, belle_sip_listener_t* listener);
}

namespace Vorn::Sip {

namespace {

using ListenerMethods = BELLE_SIP_INTERFACE_METHODS_TYPE(belle_sip_listener_t);

// The library whose signalling object's layout the gate knows: its stack, provider, user-agent
// header, listener and tunnel client lie in that order right before its user pointer, the core.
constexpr const char* KnownLibrary = "5.1.";
// Bounds how far locate() reads, in pointer-sized words: 512 bytes where a pointer takes eight.
constexpr int SearchedWords = 64;
// What a refused request is told the program takes (405 Method Not Allowed).
constexpr const char* AllowedMethods = "INVITE, ACK, CANCEL, BYE, OPTIONS, NOTIFY, REFER, UPDATE, PRACK";

// Null is answered with false, but any other pointer must already be a belle-sip object, as its
// type is read from the object itself. locate() therefore checks the surrounding words first.
bool isA(void* object, belle_sip_type_id_t type)
{
    return object && _belle_sip_object_is_instance_of(static_cast<belle_sip_object_t*>(object), type);
}

// The table holds the listener's callbacks; each is called with the listener itself as its first
// argument.
ListenerMethods* methodsOf(belle_sip_listener_t* listener)
{
    return static_cast<ListenerMethods*>(
        belle_sip_object_get_interface_methods(BELLE_SIP_OBJECT(listener), belle_sip_listener_t_id));
}

// In SIP the To tag is set by the answering side, so a request without one starts something new
// and a request with one belongs to an existing dialog.
bool hasToTag(belle_sip_request_t* request)
{
    auto* to = belle_sip_message_get_header_by_type(BELLE_SIP_MESSAGE(request), belle_sip_header_to_t);
    return to && belle_sip_header_to_get_tag(to);
}

bool isChallenge(const belle_sip_response_event_t* event)
{
    const int status = belle_sip_response_get_status_code(belle_sip_response_event_get_response(event));
    return status == 401 || status == 407;
}

// A challenge (401, 407) of a request outside any dialog: one the registrar answers.
bool isRegistrarChallenge(const belle_sip_response_event_t* event)
{
    // A response may come without a transaction. There is then no request to judge it by, and it
    // does not count as the registrar's.
    belle_sip_client_transaction_t* transaction = belle_sip_response_event_get_client_transaction(event);
    belle_sip_request_t* request
        = transaction ? belle_sip_transaction_get_request(BELLE_SIP_TRANSACTION(transaction)) : nullptr;
    return isChallenge(event) && request && !hasToTag(request);
}

// The stack keeps what each challenge asks for and fails on a later one of the same realm that names
// no algorithm: each names its default, MD5. A challenge the library will not answer (the other
// party's, within a dialog) is taken out whole, so that nothing of it is kept.
void tidyChallenge(const belle_sip_response_event_t* event, bool answered)
{
    belle_sip_message_t* response = BELLE_SIP_MESSAGE(belle_sip_response_event_get_response(event));
    // A 401 carries the first header and a 407 the second; both are treated alike.
    for (const char* name : {BELLE_SIP_WWW_AUTHENTICATE, BELLE_SIP_PROXY_AUTHENTICATE}) {
        if (!answered) {
            belle_sip_message_remove_header(response, name);
            continue;
        }
        for (const belle_sip_list_t* item = belle_sip_message_get_headers(response, name); item; item = item->next) {
            auto* challenge = static_cast<belle_sip_header_www_authenticate_t*>(item->data);
            if (!belle_sip_header_www_authenticate_get_algorithm(challenge))
                belle_sip_header_www_authenticate_set_algorithm(challenge, "MD5");
        }
    }
}

// Copies what a screen decides on out of the stack's objects. A header that is missing leaves its
// field empty. Names compared without regard to case are lowered here, so "Application/SDP"
// arrives as "application/sdp" and a screen can compare exactly.
RequestGate::Request describe(belle_sip_request_t* request, bool withinDialog)
{
    RequestGate::Request described;
    described.method = belle_sip_request_get_method(request);
    described.withinDialog = withinDialog;
    belle_sip_message_t* message = BELLE_SIP_MESSAGE(request);
    if (auto* event = belle_sip_message_get_header_by_type(message, belle_sip_header_event_t))
        described.event = QByteArray(belle_sip_header_event_get_package_name(event)).toLower();
    if (auto* type = belle_sip_message_get_header_by_type(message, belle_sip_header_content_type_t)) {
        described.contentType = QByteArray(belle_sip_header_content_type_get_type(type)).toLower() + '/'
            + QByteArray(belle_sip_header_content_type_get_subtype(type)).toLower();
    }
    if (auto* callId = belle_sip_message_get_header_by_type(message, belle_sip_header_call_id_t))
        described.callId = belle_sip_header_call_id_get_call_id(callId);
    if (auto* referTo = belle_sip_message_get_header_by_type(message, belle_sip_header_refer_to_t)) {
        if (belle_sip_uri_t* uri = belle_sip_header_address_get_uri(BELLE_SIP_HEADER_ADDRESS(referTo))) {
            // The string is allocated for the caller and has to be freed once it has been taken
            // over.
            char* text = belle_sip_object_to_string(uri);
            described.referTo = text;
            belle_sip_free(text);
        }
    }
    if (auto* from = belle_sip_message_get_header_by_type(message, belle_sip_header_from_t)) {
        // A From that holds no SIP URI leaves the sender empty.
        if (belle_sip_uri_t* uri = belle_sip_header_address_get_uri(BELLE_SIP_HEADER_ADDRESS(from))) {
            described.sender = QByteArray(belle_sip_uri_get_user(uri)).toLower() + '@'
                + QByteArray(belle_sip_uri_get_host(uri)).toLower();
        }
    }
    return described;
}

} // namespace

// Held by shared pointers, one in the gate and one in each listener's context, so that callbacks
// still find it after the gate is gone.
struct RequestGate::State
{
    ~State()
    {
        // Null when the gate was never installed; there is no reference to give back then.
        if (library)
            belle_sip_object_unref(library);
    }

    belle_sip_provider_t* provider = nullptr; // weakly: the listeners go with it
    belle_sip_listener_t* library = nullptr; // referenced
    // Each holds a reference to this state (its context) and is released when the provider goes.
    belle_sip_listener_t* gate = nullptr; // in the library's place
    belle_sip_listener_t* first = nullptr; // among the internal listeners, before the refreshers
    belle_sip_listener_t* last = nullptr; // and after them
    // An empty screen or reading lets everything through unchanged.
    Screen screen;
    SdpReading sdpReading;
    std::function<bool()> registering;
    // A count and not a flag, because scopes may overlap: a request sent ahead with credentials
    // can fall within the handling of a response.
    int credentials = 0; // the library may have the password while above 0
    // Remembers that the first internal listener raised the count, so that the last one lowers it
    // exactly once.
    bool refresherChallenged = false;
};

namespace {

using StatePointer = std::shared_ptr<RequestGate::State>;

// Returns a copy, which keeps the state alive through a callback even if the listener that led to
// it is released meanwhile.
StatePointer stateOf(void* context)
{
    return *static_cast<StatePointer*>(context);
}

// The context is the heap-allocated pointer from makeListener(); deleting it gives up this
// listener's share of the state.
void cbListenerDestroyed(void* context)
{
    delete static_cast<StatePointer*>(context);
}

// Replaces the body in place, and only for application/sdp. Without a reading, a type or a body
// the message stays as it came.
void readSdp(belle_sip_message_t* message, const RequestGate::SdpReading& reading)
{
    auto* type = belle_sip_message_get_header_by_type(message, belle_sip_header_content_type_t);
    const char* body = belle_sip_message_get_body(message);
    if (!reading || !type || !body || qstricmp(belle_sip_header_content_type_get_type(type), "application") != 0
        || qstricmp(belle_sip_header_content_type_get_subtype(type), "sdp") != 0)
        return;
    const QByteArray sdp(body, int(belle_sip_message_get_body_size(message)));
    const QByteArray read = reading(sdp);
    // An unchanged text leaves the message untouched, its header included.
    if (read == sdp)
        return;
    belle_sip_message_set_body(message, read.constData(), size_t(read.size()));
    // The header must agree with the new body: a text cut from 300 to 280 bytes is announced with
    // 280.
    if (auto* length = belle_sip_message_get_header_by_type(message, belle_sip_header_content_length_t))
        belle_sip_header_content_length_set_content_length(length, size_t(read.size()));
}

// Lets the library have the password while it exists.
struct Credentials
{
    // With allowed false the scope changes nothing, so a caller can declare it unconditionally and
    // pass its condition in.
    explicit Credentials(RequestGate::State& state, bool allowed = true)
        : state(state)
        , allowed(allowed)
    {
        state.credentials += allowed ? 1 : 0;
    }
    ~Credentials() { state.credentials -= allowed ? 1 : 0; }
    // A copy would lower the count a second time.
    Credentials(const Credentials&) = delete;
    Credentials& operator=(const Credentials&) = delete;

    RequestGate::State& state;
    const bool allowed;
};

void cbRequest(void* context, const belle_sip_request_event_t* event)
{
    const StatePointer state = stateOf(context);
    belle_sip_request_t* request = belle_sip_request_event_get_request(event);
    const bool withinDialog = belle_sip_request_event_get_dialog(event) != nullptr;
    // SIP does not answer an ACK, so one outside a dialog is dropped before the screen, whose
    // refusal would send a response to it.
    if (!withinDialog && std::strcmp(belle_sip_request_get_method(request), "ACK") == 0)
        return;
    if (state->screen) {
        const int status = state->screen(describe(request, withinDialog));
        // A refused request ends here: the stack answers it and the library does not learn of it.
        if (status > 0) {
            belle_sip_response_t* response = belle_sip_response_create_from_request(request, status);
            // SIP requires a 405 to list the methods that are allowed.
            if (status == 405) {
                belle_sip_message_add_header(
                    BELLE_SIP_MESSAGE(response), BELLE_SIP_HEADER(belle_sip_header_allow_create(AllowedMethods)));
            }
            belle_sip_provider_send_response(state->provider, response);
            return;
        }
    }
    // Comes before the library's turn, so that it parses the rewritten description.
    readSdp(BELLE_SIP_MESSAGE(request), state->sdpReading);
    methodsOf(state->library)->process_request_event(state->library, event);
}

// An INVITE the proxy took: the credentials it carried to the proxy are taken out of the request the
// library keeps, from which the ACK of its answer is made, which the proxy passes on to the other party.
void forgetInviteCredentials(const belle_sip_response_event_t* event)
{
    const int status = belle_sip_response_get_status_code(belle_sip_response_event_get_response(event));
    belle_sip_client_transaction_t* transaction = belle_sip_response_event_get_client_transaction(event);
    belle_sip_request_t* request
        = transaction ? belle_sip_transaction_get_request(BELLE_SIP_TRANSACTION(transaction)) : nullptr;
    // A challenged INVITE is left alone, since it is to be repeated with credentials. Any other
    // status strips them, a provisional 100 or 180 included; on later answers there is nothing
    // left to remove.
    if (!request || status == 401 || status == 407 || std::strcmp(belle_sip_request_get_method(request), "INVITE") != 0)
        return;
    belle_sip_message_remove_header(BELLE_SIP_MESSAGE(request), BELLE_SIP_AUTHORIZATION);
    belle_sip_message_remove_header(BELLE_SIP_MESSAGE(request), BELLE_SIP_PROXY_AUTHORIZATION);
}

void cbResponse(void* context, const belle_sip_response_event_t* event)
{
    const StatePointer state = stateOf(context);
    forgetInviteCredentials(event);
    // Decided once and used twice: it says whether the challenge is kept in the response and
    // whether the password may be given for it.
    const bool registrars = isRegistrarChallenge(event);
    if (isChallenge(event))
        tidyChallenge(event, registrars);
    readSdp(BELLE_SIP_MESSAGE(belle_sip_response_event_get_response(event)), state->sdpReading);
    // Lasts until the function returns, so a password request raised while the library handles
    // this response finds the count above 0 in cbAuthRequested().
    const Credentials challenge(*state, registrars);
    methodsOf(state->library)->process_response_event(state->library, event);
}

// The stack asks here for the password. When neither the count nor a running registration allows
// it, the event goes back as it came, with no password filled in.
void cbAuthRequested(void* context, belle_sip_auth_event_t* event)
{
    const StatePointer state = stateOf(context);
    if (state->credentials > 0 || (state->registering && state->registering()))
        methodsOf(state->library)->process_auth_requested(state->library, event);
}

// This callback and the three after it pass their events on unchanged. The gate has taken the
// library's place at the provider, so an event it kept would not reach the library.
void cbDialogTerminated(void* context, const belle_sip_dialog_terminated_event_t* event)
{
    const StatePointer state = stateOf(context);
    methodsOf(state->library)->process_dialog_terminated(state->library, event);
}

void cbIoError(void* context, const belle_sip_io_error_event_t* event)
{
    const StatePointer state = stateOf(context);
    methodsOf(state->library)->process_io_error(state->library, event);
}

void cbTimeout(void* context, const belle_sip_timeout_event_t* event)
{
    const StatePointer state = stateOf(context);
    methodsOf(state->library)->process_timeout(state->library, event);
}

void cbTransactionTerminated(void* context, const belle_sip_transaction_terminated_event_t* event)
{
    const StatePointer state = stateOf(context);
    methodsOf(state->library)->process_transaction_terminated(state->library, event);
}

// A refresher's challenge comes to the internal listeners only: the first notes it, the refresher
// answers it, the last closes it again.
void cbFirstInternalResponse(void* context, const belle_sip_response_event_t* event)
{
    const StatePointer state = stateOf(context);
    // A refresher's response does not come through cbResponse(), so the challenge is tidied here,
    // ahead of the refresher that answers it.
    if (isChallenge(event))
        tidyChallenge(event, isRegistrarChallenge(event));
    // The flag keeps a second challenge from raising the count again before the last listener has
    // lowered it.
    if (isRegistrarChallenge(event) && !state->refresherChallenged) {
        state->refresherChallenged = true;
        ++state->credentials;
    }
}

// Runs after the refreshers for each response and does nothing unless the first listener opened
// the count.
void cbLastInternalResponse(void* context, const belle_sip_response_event_t*)
{
    const StatePointer state = stateOf(context);
    if (state->refresherChallenged) {
        state->refresherChallenged = false;
        --state->credentials;
    }
}

// Made with the one reference the provider's end releases.
belle_sip_listener_t* makeListener(const belle_sip_listener_callbacks_t& callbacks, const StatePointer& state)
{
    // Each listener gets a shared pointer of its own on the heap, which cbListenerDestroyed()
    // deletes.
    return belle_sip_listener_create_from_callbacks(&callbacks, new StatePointer(state));
}

// Told as the provider's end begins, before it ends its transactions, which it tells its listeners: the
// library's own listener takes the gate's place again for that, and the gate's listeners go.
void cbProviderDestroyed(void* context, belle_sip_object_t*)
{
    auto* state = static_cast<RequestGate::State*>(context);
    // Cleared first, so that isInstalled() turns false and beforeIteration() does nothing from
    // here on.
    belle_sip_provider_t* provider = std::exchange(state->provider, nullptr);
    // Copied out of the state, because the releases below may destroy it while the loop still
    // runs.
    belle_sip_listener_t* listeners[] = {state->gate, state->first, state->last};
    belle_sip_provider_remove_sip_listener(provider, state->gate);
    belle_sip_provider_remove_internal_sip_listener(provider, state->first);
    belle_sip_provider_remove_internal_sip_listener(provider, state->last);
    belle_sip_provider_add_sip_listener(provider, state->library);
    // Each release may be the state's last reference.
    for (belle_sip_listener_t* listener : listeners)
        belle_sip_object_unref(listener);
}

struct Located
{
    belle_sip_provider_t* provider = nullptr;
    belle_sip_listener_t* listener = nullptr;
};

// Finds the provider and the library's listener by the pattern of neighbouring pointers. Both stay
// null when the version or the layout does not match, which the constructor takes as not
// installed.
Located locate(LinphoneCore* core)
{
    const char* version = linphone_core_get_version();
    if (!version || std::strncmp(version, KnownLibrary, std::strlen(KnownLibrary)) != 0)
        return {};
    void* const* words = static_cast<void* const*>(linphone_core_get_sal(core));
    if (!words)
        return {};
    // Starts at 5 because a match looks back five words. With the core at word 9, the stack is at
    // 4, the provider at 5, the user-agent header at 6, the listener at 7 and an unset tunnel
    // client at 8.
    for (int i = 5; i < SearchedWords; ++i) {
        if (words[i] != core || words[i - 1] != nullptr)
            continue;
        if (isA(words[i - 5], belle_sip_stack_t_id) && isA(words[i - 4], belle_sip_provider_t_id)
            && isA(words[i - 3], belle_sip_header_user_agent_t_id) && isA(words[i - 2], belle_sip_callbacks_t_id))
            return {static_cast<belle_sip_provider_t*>(words[i - 4]), static_cast<belle_sip_listener_t*>(words[i - 2])};
        // The first place where the core follows a null word decides; if its neighbours have other
        // types, the search ends instead of trying further on.
        return {};
    }
    return {};
}

} // namespace

RequestGate::RequestGate(LinphoneCore* core)
    : m_State(std::make_shared<State>())
{
    const Located found = core ? locate(core) : Located {};
    // The state then stays empty: the setters still store their functions, but no listener calls
    // them.
    if (!found.provider) {
        ZU_LOG_ERROR << "SIP: the signalling library is not the one the program knows (" << linphone_core_get_version()
                     << "); nothing screens what arrives";
        return;
    }
    State& state = *m_State;
    state.provider = found.provider;
    state.library = found.listener;
    // The gate needs a reference of its own, as the listener is about to leave the provider's list
    // and is still called for each event passed on.
    belle_sip_object_ref(state.library);

    // Value-initialised, so that callbacks not named below stay null. The same holds for the two
    // internal listeners, which take part only in responses.
    belle_sip_listener_callbacks_t gate {};
    gate.process_request_event = &cbRequest;
    gate.process_response_event = &cbResponse;
    gate.process_auth_requested = &cbAuthRequested;
    gate.process_dialog_terminated = &cbDialogTerminated;
    gate.process_io_error = &cbIoError;
    gate.process_timeout = &cbTimeout;
    gate.process_transaction_terminated = &cbTransactionTerminated;
    gate.listener_destroyed = &cbListenerDestroyed;
    state.gate = makeListener(gate, m_State);
    belle_sip_listener_callbacks_t first {};
    first.process_response_event = &cbFirstInternalResponse;
    first.listener_destroyed = &cbListenerDestroyed;
    state.first = makeListener(first, m_State);
    belle_sip_listener_callbacks_t last {};
    last.process_response_event = &cbLastInternalResponse;
    last.listener_destroyed = &cbListenerDestroyed;
    state.last = makeListener(last, m_State);

    belle_sip_provider_remove_sip_listener(state.provider, state.library);
    belle_sip_provider_add_sip_listener(state.provider, state.gate);
    beforeIteration();
    // The state is passed as a bare pointer. It stays valid because the listeners' contexts hold
    // it until this very callback releases them.
    belle_sip_object_weak_ref(state.provider, &cbProviderDestroyed, &state);
}

RequestGate::~RequestGate()
{
    // The listeners may outlive the gate (until the provider goes): they pass everything on then.
    m_State->screen = nullptr;
    // Cleared along with the screen, since these functions may refer to objects that do not
    // outlive the gate. Without registering, only the count can open the password.
    m_State->sdpReading = nullptr;
    m_State->registering = nullptr;
}

bool RequestGate::isInstalled() const
{
    // Turns false again once the provider has gone, not only when installing failed.
    return m_State->provider != nullptr;
}

void RequestGate::setScreen(Screen screen)
{
    m_State->screen = std::move(screen);
}

void RequestGate::setSdpReading(SdpReading reading)
{
    m_State->sdpReading = std::move(reading);
}

void RequestGate::setRegistering(std::function<bool()> registering)
{
    m_State->registering = std::move(registering);
}

void RequestGate::withCredentialsAhead(const std::function<void()>& send)
{
    // The copy keeps the state alive if send() destroys the gate. It is declared before the scope,
    // so the count is lowered while the state still exists.
    const StatePointer state = m_State;
    const Credentials ahead(*state);
    send();
}

void RequestGate::beforeIteration()
{
    State& state = *m_State;
    if (!state.provider)
        return;
    // Taken out and put back, since refreshers added since the last call may lie outside the pair.
    // Prepending the first (1) and appending the last (0) encloses them again; otherwise a
    // refresher could be asked for the password before the count is raised or after it is lowered.
    belle_sip_provider_remove_internal_sip_listener(state.provider, state.first);
    belle_sip_provider_remove_internal_sip_listener(state.provider, state.last);
    belle_sip_provider_add_internal_sip_listener(state.provider, state.first, 1);
    belle_sip_provider_add_internal_sip_listener(state.provider, state.last, 0);
}

} // namespace Vorn::Sip
