/*
 * Sends the owner and admin IQs that configure rooms, manage their people and destroy them. Calls
 * made for a program request carry its id through sendToRoom(), which refuses the id on an error
 * and otherwise answers it or hands the result to a callback; that callback then takes over the
 * duty to answer. openNewRoom() and grantMembership() have no id and report through callbacks
 * alone. Changing a configuration takes two round trips: the room's form is fetched, filled in by
 * submissionOf() and sent back.
 */
#include "vorn/xmpp/room_administration.h"

#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/muc_stanzas.h"

#include <QXmlStreamWriter>
#include <QXmppDataForm.h>

namespace Vorn {
namespace Xmpp {

using Backend::RequestError;

namespace {

const QString FormType = QStringLiteral("FORM_TYPE");
const QString Secret = QStringLiteral("muc#roomconfig_roomsecret");
const QString PasswordProtected = QStringLiteral("muc#roomconfig_passwordprotectedroom");
const QString PasswordKey = QStringLiteral("passwordProtected");
const QString HistoryKey = QStringLiteral("history");

// The configuration's terms and the form fields that carry them; the first a form has counts.
const struct
{
    // A key may stand in several rows, as history does, when forms name the field differently. Row
    // order is the preference when reading: a form with both history fields gives the value of
    // muc#roomconfig_historylength.
    const char* key;
    const char* field;
} Fields[] = {
    {"name", "muc#roomconfig_roomname"},
    {"description", "muc#roomconfig_roomdesc"},
    {"public", "muc#roomconfig_publicroom"},
    {"persistent", "muc#roomconfig_persistentroom"},
    {"membersOnly", "muc#roomconfig_membersonly"},
    {"history", "muc#roomconfig_historylength"},
    {"history", "muc#maxhistoryfetch"},
};

QXmppDataForm formOf(const QDomElement& iq)
{
    QXmppDataForm form;
    // An answer without a form yields an empty one; fieldIndex() then finds nothing, so no field
    // is read or submitted.
    const QDomElement x = queryOf(iq).firstChildElement(QStringLiteral("x"));
    if (!x.isNull())
        form.parse(x);
    return form;
}

int fieldIndex(const QXmppDataForm& form, const QString& var)
{
    const QList<QXmppDataForm::Field> fields = form.fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).key() == var)
            return i;
    }
    // Callers must test for -1 before they use the index with at().
    return -1;
}

bool isTrue(const QVariant& value)
{
    const QString text = value.toString();
    // A value may be held as a bool or as text; of the texts only 1 and true count, so an empty
    // one is false.
    return value.type() == QVariant::Bool ? value.toBool()
                                          : (text == QLatin1String("1") || text == QLatin1String("true"));
}

// The configuration the room's form shows, in the terms of the rooms' requests; never its password.
QVariantMap configurationOf(const QString& jid, const QXmppDataForm& form)
{
    QVariantMap configuration {{QStringLiteral("jid"), jid}};
    for (const auto& entry : Fields) {
        const QString key = QLatin1String(entry.key);
        const int index = fieldIndex(form, QLatin1String(entry.field));
        // A term the form does not offer is left out, so a missing key means unknown rather than
        // false or empty.
        if (index < 0 || configuration.contains(key))
            continue;
        const QXmppDataForm::Field field = form.fields().at(index);
        // The form's own field type decides what is a boolean. The history length becomes a
        // number, and text that is not one gives 0; the rest stays text.
        if (field.type() == QXmppDataForm::Field::BooleanField)
            configuration.insert(key, isTrue(field.value()));
        else if (key == HistoryKey)
            configuration.insert(key, field.value().toString().toInt());
        else
            configuration.insert(key, field.value().toString());
    }
    // The flag decides when the form has it. Otherwise a secret that is not empty means protected,
    // and only that yes or no is passed on. With neither field the key is left out.
    const int protectedIndex = fieldIndex(form, PasswordProtected);
    const int secretIndex = fieldIndex(form, Secret);
    if (protectedIndex >= 0)
        configuration.insert(PasswordKey, isTrue(form.fields().at(protectedIndex).value()));
    else if (secretIndex >= 0)
        configuration.insert(PasswordKey, !form.fields().at(secretIndex).value().toString().isEmpty());
    return configuration;
}

// The submission of the room's form with the configuration's values; a new password, if any.
QXmppDataForm submissionOf(const QXmppDataForm& form, const QVariantMap& configuration, const QString& password)
{
    QList<QXmppDataForm::Field> fields;
    // Copies the room's own field and replaces its value, which keeps the field's type; a field
    // the form lacks is dropped silently.
    const auto add = [&form, &fields](const QString& var, const QVariant& value) {
        const int index = fieldIndex(form, var);
        if (index < 0)
            return;
        QXmppDataForm::Field field = form.fields().at(index);
        field.setValue(value);
        fields << field;
    };
    // FORM_TYPE tells the server which kind of form the other fields belong to.
    add(FormType, QLatin1String(MucNs::RoomConfig));
    for (const auto& entry : Fields) {
        const QString key = QLatin1String(entry.key);
        if (!configuration.contains(key))
            continue;
        const QVariant value = configuration.value(key);
        const int index = fieldIndex(form, QLatin1String(entry.field));
        // Tested here as well as in add(), because the type is read with at(index) just below,
        // which needs a valid index.
        if (index < 0)
            continue;
        if (form.fields().at(index).type() == QXmppDataForm::Field::BooleanField)
            add(QLatin1String(entry.field), value.toBool());
        else
            add(QLatin1String(entry.field), value.toString());
    }
    // A new password protects the room; switching protection off clears the password; else the
    // room keeps the one it has.
    const bool protect = configuration.value(PasswordKey, true).toBool();
    // A configuration without passwordProtected counts as true, so leaving it out does not clear a
    // password. With true and no password neither field is sent; with false a given password is
    // ignored.
    if (!password.isEmpty() && protect) {
        add(Secret, password);
        add(PasswordProtected, true);
    } else if (!protect) {
        add(Secret, QString());
        add(PasswordProtected, false);
    }
    QXmppDataForm submission(QXmppDataForm::Submit);
    submission.setFields(fields);
    return submission;
}

RequestError errorOf(const QDomElement& iq)
{
    // A null element stands for no answer at all; sendToRoom() also passes one when the request
    // could not be sent.
    return IqRequests::refusal(iq, iq.isNull() ? QStringLiteral("the stream ended") : errorCondition(iq));
}

QueryIq::Writer item(const QString& attribute, const QString& value, const QString& change, const QString& to)
{
    // The first pair picks whom the item is about, the second says what to set: nick, ann, role,
    // none gives an item with nick ann and role none. With change empty only the first pair is
    // written, as a query needs. The arguments are captured by copy, since the writer runs after
    // this function has returned.
    return [=](QXmlStreamWriter* writer) {
        writer->writeStartElement(QStringLiteral("item"));
        writer->writeAttribute(attribute, value);
        if (!change.isEmpty())
            writer->writeAttribute(change, to);
        writer->writeEndElement();
    };
}

} // namespace

RoomAdministration::RoomAdministration(DomainHost& connection)
    : m_Connection(connection)
{
}

void RoomAdministration::sendToRoom(
    int id, const QString& jid, QXmppIq& iq, const std::function<void(const QDomElement&)>& done)
{
    // An error refuses the id and skips done, so done has only success to handle. Without done the
    // id is answered with the room's address.
    const auto refused = [this, id](const QDomElement& answer) { m_Connection.refuse(id, errorOf(answer)); };
    const bool sent = sendIq(
        m_Connection.iqRequests(), iq,
        [this, id, jid, done](const QDomElement& answer) {
            if (done)
                done(answer);
            else
                m_Connection.answer(id, jid);
        },
        refused);
    // A request that could not go out is refused by the same path, with a null element in place of
    // an answer.
    if (!sent)
        refused(QDomElement());
}

void RoomAdministration::requestConfiguration(int id, const QString& jid)
{
    QueryIq get(QXmppIq::Get, jid, QLatin1String(MucNs::Owner));
    sendToRoom(id, jid, get,
        [this, id, jid](const QDomElement& answer) { m_Connection.answer(id, configurationOf(jid, formOf(answer))); });
}

void RoomAdministration::submitConfiguration(int id, const QString& jid, const QVariantMap& form,
    const QString& password, const std::function<void()>& submitted)
{
    // The room's own form is filled in, so that only the fields it knows go back.
    QueryIq get(QXmppIq::Get, jid, QLatin1String(MucNs::Owner));
    // Both steps share the id, so a failure in either refuses the request and submitted does not
    // run. On success nothing here answers the id: submitted has to. The values are captured by
    // copy because they are needed after this call has returned.
    sendToRoom(id, jid, get, [this, id, jid, form, password, submitted](const QDomElement& answer) {
        const QXmppDataForm submission = submissionOf(formOf(answer), form, password);
        QueryIq set(QXmppIq::Set, jid, QLatin1String(MucNs::Owner),
            [submission](QXmlStreamWriter* writer) { submission.toXml(writer); });
        sendToRoom(id, jid, set, [submitted](const QDomElement&) { submitted(); });
    });
}

void RoomAdministration::fetchMembers(int id, const QString& jid)
{
    // The room is asked for the member affiliation alone, so owners and admins are not part of the
    // list.
    QueryIq get(QXmppIq::Get, jid, QLatin1String(MucNs::Admin),
        item(QStringLiteral("affiliation"), QStringLiteral("member"), QString(), QString()));
    sendToRoom(id, jid, get, [this, id](const QDomElement& answer) {
        QStringList members;
        for (QDomElement entry = queryOf(answer).firstChildElement(QStringLiteral("item")); !entry.isNull();
             entry = entry.nextSiblingElement(QStringLiteral("item")))
            members << entry.attribute(QStringLiteral("jid"));
        m_Connection.answer(id, members);
    });
}

void RoomAdministration::removeMembers(int id, const QString& jid, const QStringList& members)
{
    // One IQ carries an item for each member. The affiliation none takes the membership away;
    // people not listed keep theirs.
    QueryIq set(QXmppIq::Set, jid, QLatin1String(MucNs::Admin), [members](QXmlStreamWriter* writer) {
        for (const QString& member : members)
            item(QStringLiteral("jid"), member, QStringLiteral("affiliation"), QStringLiteral("none"))(writer);
    });
    sendToRoom(id, jid, set);
}

void RoomAdministration::setRole(int id, const QString& jid, const QString& nick, const QString& role)
{
    // A role belongs to an occupant and is addressed by nick, whereas affiliations go by address.
    // The role none puts the occupant out of the room.
    QueryIq set(QXmppIq::Set, jid, QLatin1String(MucNs::Admin),
        item(QStringLiteral("nick"), nick, QStringLiteral("role"), role));
    sendToRoom(id, jid, set);
}

void RoomAdministration::destroy(int id, const QString& jid, const std::function<void()>& destroyed)
{
    QueryIq set(QXmppIq::Set, jid, QLatin1String(MucNs::Owner),
        [](QXmlStreamWriter* writer) { writer->writeEmptyElement(QStringLiteral("destroy")); });
    // The id is still open after a success, and destroyed has to answer it.
    sendToRoom(id, jid, set, [destroyed](const QDomElement&) { destroyed(); });
}

void RoomAdministration::openNewRoom(const QString& jid, const QString& name, bool privateRoom,
    const std::function<void()>& opened, const std::function<void()>& refused)
{
    // A newly created room stays locked to others until its owner submits a configuration. The
    // form is written from scratch rather than fetched, which saves a round trip but means each
    // field must state its type.
    QueryIq unlock(QXmppIq::Set, jid, QLatin1String(MucNs::Owner), [name, privateRoom](QXmlStreamWriter* writer) {
        QList<QXmppDataForm::Field> fields;
        const auto add = [&fields](QXmppDataForm::Field::Type type, const QString& key, const QVariant& value) {
            QXmppDataForm::Field field(type);
            field.setKey(key);
            field.setValue(value);
            fields << field;
        };
        add(QXmppDataForm::Field::HiddenField, FormType, QLatin1String(MucNs::RoomConfig));
        add(QXmppDataForm::Field::TextSingleField, QStringLiteral("muc#roomconfig_roomname"), name);
        add(QXmppDataForm::Field::BooleanField, QStringLiteral("muc#roomconfig_persistentroom"), true);
        // A private room admits members only, is not listed publicly and shows real addresses to
        // everyone in it. For other rooms these fields are left out, which leaves the choice to
        // the server.
        if (privateRoom) {
            add(QXmppDataForm::Field::BooleanField, QStringLiteral("muc#roomconfig_membersonly"), true);
            add(QXmppDataForm::Field::BooleanField, QStringLiteral("muc#roomconfig_publicroom"), false);
            add(QXmppDataForm::Field::ListSingleField, QStringLiteral("muc#roomconfig_whois"),
                QStringLiteral("anyone"));
        }
        QXmppDataForm form(QXmppDataForm::Submit);
        form.setFields(fields);
        form.toXml(writer);
    });
    // Sent without sendToRoom(), as there is no request id to answer or refuse; both outcomes go
    // to the callbacks.
    const bool sent = sendIq(
        m_Connection.iqRequests(), unlock, [opened](const QDomElement&) { opened(); },
        [refused](const QDomElement&) { refused(); });
    if (!sent)
        refused();
}

void RoomAdministration::grantMembership(
    const QString& jid, const QStringList& addresses, const std::function<void()>& done)
{
    QueryIq set(QXmppIq::Set, jid, QLatin1String(MucNs::Admin), [addresses](QXmlStreamWriter* writer) {
        for (const QString& address : addresses)
            item(QStringLiteral("jid"), address, QStringLiteral("affiliation"), QStringLiteral("member"))(writer);
    });
    // The same step follows a result, an error and a failed send, so the caller is not held up. It
    // also means that done does not tell whether the membership was granted.
    const auto next = [done](const QDomElement&) { done(); };
    if (!sendIq(m_Connection.iqRequests(), set, next, next))
        done();
}

} // namespace Xmpp
} // namespace Vorn
