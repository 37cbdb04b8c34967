// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/secretservicevault.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPointer>

namespace {

// The bus name every method call goes to; in unattended mode whenReachable also asks the bus
// whether this name has an owner before anything else is sent.
const QString Service = QStringLiteral("org.freedesktop.secrets");
const QString ServicePath = QStringLiteral("/org/freedesktop/secrets");
// createItem writes into this collection, and after a Locked failure unlocks the collection by
// this same path before it tries again.
const QString DefaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");
const QString ServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString CollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString ItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString PromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
// A prompt path of "/" means the service needs no dialog: runPrompt then goes on at once as if the
// prompt had not been dismissed.
const QString NoPrompt = QStringLiteral("/");
// One of the three search attributes, so the items that store creates are exactly the ones that
// lookup and remove find again.
const QString ApplicationName = QStringLiteral("Pegelwart");

// Long enough for a keyring that is busy, short enough that a monitoring run never hangs on one.
constexpr int UnattendedTimeoutMs = 3000;

using Attributes = QMap<QString, QString>;

/// The Secret Service's secret: (session, parameters, value, content type).
struct SecretValue
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Writes the fields in the order of the Secret Service's secret structure (session, parameters,
// value, content type). Reordering the fields or these shifts would break the wire format.
QDBusArgument& operator<<(QDBusArgument& argument, const SecretValue& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

// Reads back in the same field order; readSecret relies on it through qdbus_cast on GetSecret's
// reply.
const QDBusArgument& operator>>(const QDBusArgument& argument, SecretValue& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

// The same map is sent by search and by createItem. Two accounts therefore share an item only when
// both domain and login are equal.
Attributes attributesOf(const VaultAccount& account)
{
    return {{QStringLiteral("application"), ApplicationName},
            {QStringLiteral("domain"), account.domain},
            {QStringLiteral("login"), account.login}};
}

// Turns a D-Bus array of object paths held in a QVariant into a list; SearchItems answers with two
// of these.
QList<QDBusObjectPath> pathList(const QVariant& argument)
{
    return qdbus_cast<QList<QDBusObjectPath>>(argument);
}

} // namespace

// Lets SecretValue travel in QVariant::fromValue and qdbus_cast; the constructor's
// qDBusRegisterMetaType call adds the D-Bus marshalling.
Q_DECLARE_METATYPE(SecretValue)

/// Waits for a prompt's Completed signal; gone with its answer.
class PromptWatch : public QObject
{
    Q_OBJECT
public:
    // Parented to the vault, so a watch whose Completed signal never comes is destroyed together
    // with the vault.
    explicit PromptWatch(std::function<void(bool)> onCompleted, QObject* parent)
        : QObject(parent)
        , m_onCompleted(std::move(onCompleted))
    {}

public slots:
    // The handler is moved out and deletion scheduled before the call, so the handler may start
    // new D-Bus calls while this object waits for the event loop to delete it. Only dismissed
    // matters; the result variant is ignored.
    void onCompleted(bool dismissed, const QDBusVariant& result)
    {
        Q_UNUSED(result)
        const auto next = std::move(m_onCompleted);
        deleteLater();
        if (next) {
            next(dismissed);
        }
    }

private:
    std::function<void(bool)> m_onCompleted;
};

// Registers the marshalling for the secret structure and the attribute map. No bus is touched
// here; bus() connects at the first call.
SecretServiceVault::SecretServiceVault(Mode mode, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
{
    qDBusRegisterMetaType<SecretValue>();
    qDBusRegisterMetaType<Attributes>();
}

SecretServiceVault::SecretServiceVault(Mode mode, const QDBusConnection& bus, QObject* parent)
    : SecretServiceVault(mode, parent)
{
    // A given connection is kept as it is, so bus() never falls back to the session bus.
    m_bus = bus;
}

// Connects to the session bus lazily. Unattended, whenReachable tests DBUS_SESSION_BUS_ADDRESS
// before calling this, so no connection is attempted without that variable.
QDBusConnection& SecretServiceVault::bus()
{
    if (!m_bus) {
        m_bus = QDBusConnection::sessionBus();
    }
    return *m_bus;
}

// E.g. login "ops" and domain "plant" give "Pegelwart: ops @ plant".
QString SecretServiceVault::itemLabel(const VaultAccount& account)
{
    return QStringLiteral("Pegelwart: %1 @ %2").arg(account.login, account.domain);
}

// Never unlocks: with no unlocked match the answer is Locked when only locked items exist, else
// NotFound.
void SecretServiceVault::lookup(const VaultAccount& account, ResultHandler onResult)
{
    whenReachable(
        [this, account, onResult] {
            search(
                account,
                [this, onResult](const QList<QDBusObjectPath>& unlocked, const QList<QDBusObjectPath>& locked) {
                    // Only the first unlocked match is read; any further matches are ignored.
                    if (!unlocked.isEmpty()) {
                        withSession([this, item = unlocked.first(), onResult] { readSecret(item, onResult); },
                                    onResult);
                    } else {
                        onResult({locked.isEmpty() ? VaultAnswer::NotFound : VaultAnswer::Locked, {}});
                    }
                },
                onResult);
        },
        onResult);
}

// No search comes first; CreateItem's replace flag makes a second store for the same account
// overwrite the item.
void SecretServiceVault::store(const VaultAccount& account, const QString& password, Unlocking unlocking,
                               ResultHandler onResult)
{
    whenReachable(
        [this, account, password, unlocking, onResult] {
            withSession(
                [this, account, password, unlocking, onResult] { createItem(account, password, unlocking, onResult); },
                onResult);
        },
        onResult);
}

// With any locked match and Unlocking::Never, nothing is deleted, not even the unlocked matches.
// With no match at all, deleteItems gets an empty list and answers Done.
void SecretServiceVault::remove(const VaultAccount& account, Unlocking unlocking, ResultHandler onResult)
{
    whenReachable(
        [this, account, unlocking, onResult] {
            search(
                account,
                [this, unlocking, onResult](const QList<QDBusObjectPath>& unlocked,
                                            const QList<QDBusObjectPath>& locked) {
                    if (locked.isEmpty()) {
                        deleteItems(unlocked, onResult);
                    } else if (unlocking == Unlocking::Never) {
                        onResult({VaultAnswer::Locked, {}});
                    } else {
                        // After the unlock, both the unlocked and the formerly locked items are
                        // deleted, in that order.
                        unlock(
                            locked, [this, items = unlocked + locked, onResult] { deleteItems(items, onResult); },
                            onResult);
                    }
                },
                onResult);
        },
        onResult);
}

QDBusMessage SecretServiceVault::methodCall(const QString& path, const QString& interface, const QString& method) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, path, interface, method);
    // Unattended, a keyring that does not run is no keyring: nothing is started for one question.
    message.setAutoStartService(m_mode == Mode::Window);
    return message;
}

// A timeout of -1 keeps D-Bus's default wait in window mode. The watcher deletes itself once
// finished; error replies go through answerFor to onResult and never reach onReply.
void SecretServiceVault::send(const QDBusMessage& message, ReplyHandler onReply, const ResultHandler& onResult)
{
    const int timeout = m_mode == Mode::Unattended ? UnattendedTimeoutMs : -1;
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(message, timeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, onReply = std::move(onReply), onResult](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusMessage reply = call->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    onResult({answerFor(call->error()), {}});
                } else {
                    onReply(reply);
                }
            });
}

// Queued, so the caller's call returns before onResult runs, just as it does for answers that
// arrive from the bus.
void SecretServiceVault::answerLater(const ResultHandler& onResult, VaultResult result)
{
    QMetaObject::invokeMethod(
        this, [onResult, result] { onResult(result); }, Qt::QueuedConnection);
}

// Every error clears the session, a Locked one too. The named Locked error is tested first; any
// error type not listed below reads as Refused.
VaultAnswer SecretServiceVault::answerFor(const QDBusError& error)
{
    // The session may have ended with the service; the next operation opens a new one.
    m_session = QDBusObjectPath();
    if (error.name() == QLatin1String("org.freedesktop.Secret.Error.IsLocked")) {
        return VaultAnswer::Locked;
    }
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::NoNetwork:
        return VaultAnswer::Unavailable;
    default:
        return VaultAnswer::Refused;
    }
}

// The checks run in order: a missing bus address (unattended only), then a missing connection, and
// both answer through answerLater. Window mode then queues next without asking the bus. Unattended
// mode asks whether the service runs.
void SecretServiceVault::whenReachable(Step next, const ResultHandler& onResult)
{
    if (m_mode == Mode::Unattended && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        // Without a given bus, a connection would be guessed or a bus launched for it.
        answerLater(onResult, {VaultAnswer::Unavailable, {}});
        return;
    }
    if (!bus().isConnected()) {
        answerLater(onResult, {VaultAnswer::Unavailable, {}});
        return;
    }
    if (m_mode == Mode::Window) {
        QMetaObject::invokeMethod(this, std::move(next), Qt::QueuedConnection);
        return;
    }
    // The bus daemon itself answers NameHasOwner, so asking starts no keyring; a false answer
    // gives Unavailable.
    QDBusMessage question =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    question << Service;
    send(
        question,
        [next = std::move(next), onResult](const QDBusMessage& reply) {
            if (reply.arguments().value(0).toBool()) {
                next();
            } else {
                onResult({VaultAnswer::Unavailable, {}});
            }
        },
        onResult);
}

// An open session is reused. Its path is empty at first and again after any error answered through
// answerFor.
void SecretServiceVault::withSession(Step next, const ResultHandler& onResult)
{
    if (!m_session.path().isEmpty()) {
        next();
        return;
    }
    // The plain algorithm: the secret crosses the user's own session bus, which only the user's
    // processes can reach; encrypting it there would keep it from nobody who could read it.
    QDBusMessage open = methodCall(ServicePath, ServiceInterface, QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    send(
        open,
        [this, next = std::move(next)](const QDBusMessage& reply) {
            // Argument 1 is the session path; argument 0, the algorithm's output, stays unused
            // with "plain".
            m_session = qdbus_cast<QDBusObjectPath>(reply.arguments().value(1));
            next();
        },
        onResult);
}

// SearchItems answers with two arrays, unlocked paths first, then locked ones.
void SecretServiceVault::search(
    const VaultAccount& account,
    std::function<void(QList<QDBusObjectPath> unlocked, QList<QDBusObjectPath> locked)> next,
    const ResultHandler& onResult)
{
    QDBusMessage message = methodCall(ServicePath, ServiceInterface, QStringLiteral("SearchItems"));
    message << QVariant::fromValue(attributesOf(account));
    send(
        message,
        [next = std::move(next)](const QDBusMessage& reply) {
            next(pathList(reply.arguments().value(0)), pathList(reply.arguments().value(1)));
        },
        onResult);
}

// The value bytes are read as UTF-8, the same encoding createItem writes with toUtf8.
void SecretServiceVault::readSecret(const QDBusObjectPath& item, const ResultHandler& onResult)
{
    QDBusMessage message = methodCall(item.path(), ItemInterface, QStringLiteral("GetSecret"));
    message << QVariant::fromValue(m_session);
    send(
        message,
        [onResult](const QDBusMessage& reply) {
            const auto secret = qdbus_cast<SecretValue>(reply.arguments().value(0));
            onResult({VaultAnswer::Done, QString::fromUtf8(secret.value)});
        },
        onResult);
}

void SecretServiceVault::createItem(const VaultAccount& account, const QString& password, Unlocking unlocking,
                                    const ResultHandler& onResult)
{
    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"), itemLabel(account)},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributesOf(account))}};
    // Parameters stay empty because the plain algorithm needs none.
    const SecretValue secret{m_session, {}, password.toUtf8(), QStringLiteral("text/plain")};
    QDBusMessage message = methodCall(DefaultCollection, CollectionInterface, QStringLiteral("CreateItem"));
    // The last argument asks the service to replace an item with the same attributes instead of
    // adding a second one.
    message << properties << QVariant::fromValue(secret) << true;
    // Retries only a Locked failure under Unlocking::Ask, and only once: the retry passes Never,
    // so a second Locked goes to onResult. The retry reopens the session first, because answerFor
    // cleared it when the Locked error came.
    const auto onFailure = [this, account, password, unlocking, onResult](const VaultResult& result) {
        if (result.answer == VaultAnswer::Locked && unlocking == Unlocking::Ask) {
            // Asked once: after a cancelled unlock the collection stays locked and the write fails.
            unlock(
                {QDBusObjectPath(DefaultCollection)},
                [this, account, password, onResult] {
                    withSession([this, account, password,
                                 onResult] { createItem(account, password, Unlocking::Never, onResult); },
                                onResult);
                },
                onResult);
        } else {
            onResult(result);
        }
    };
    send(
        message,
        [this, onResult](const QDBusMessage& reply) {
            // Argument 1 is the prompt path, "/" when the item was created without a dialog.
            const auto prompt = qdbus_cast<QDBusObjectPath>(reply.arguments().value(1));
            runPrompt(
                prompt,
                [onResult](bool dismissed) {
                    onResult({dismissed ? VaultAnswer::Locked : VaultAnswer::Done, {}});
                },
                onResult);
        },
        onFailure);
}

// Deletes one item per round trip, recursing on the rest. A dismissed prompt stops with Locked and
// leaves the remaining items in place.
void SecretServiceVault::deleteItems(const QList<QDBusObjectPath>& items, const ResultHandler& onResult)
{
    if (items.isEmpty()) {
        onResult({VaultAnswer::Done, {}});
        return;
    }
    const QList<QDBusObjectPath> rest = items.mid(1);
    send(
        methodCall(items.first().path(), ItemInterface, QStringLiteral("Delete")),
        [this, rest, onResult](const QDBusMessage& reply) {
            runPrompt(
                qdbus_cast<QDBusObjectPath>(reply.arguments().value(0)),
                [this, rest, onResult](bool dismissed) {
                    if (dismissed) {
                        onResult({VaultAnswer::Locked, {}});
                    } else {
                        deleteItems(rest, onResult);
                    }
                },
                onResult);
        },
        onResult);
}

// Unlock answers with the objects it unlocked and a prompt path; next runs only once no prompt is
// needed or the prompt completed undismissed.
void SecretServiceVault::unlock(const QList<QDBusObjectPath>& objects, Step next, const ResultHandler& onResult)
{
    QDBusMessage message = methodCall(ServicePath, ServiceInterface, QStringLiteral("Unlock"));
    message << QVariant::fromValue(objects);
    send(
        message,
        [this, next = std::move(next), onResult](const QDBusMessage& reply) {
            runPrompt(
                qdbus_cast<QDBusObjectPath>(reply.arguments().value(1)),
                [next, onResult](bool dismissed) {
                    if (dismissed) {
                        onResult({VaultAnswer::Locked, {}});
                    } else {
                        next();
                    }
                },
                onResult);
        },
        onResult);
}

// Unattended, a real prompt ends with Locked and no dialog is shown.
void SecretServiceVault::runPrompt(const QDBusObjectPath& prompt, std::function<void(bool dismissed)> next,
                                   const ResultHandler& onResult)
{
    if (prompt.path().isEmpty() || prompt.path() == NoPrompt) {
        next(false);
        return;
    }
    if (m_mode == Mode::Unattended) {
        // Nobody is there to answer a dialog.
        onResult({VaultAnswer::Locked, {}});
        return;
    }
    auto* watch = new PromptWatch(std::move(next), this);
    // The Completed signal is connected before Prompt is called, so a dialog that finishes quickly
    // cannot complete unseen.
    bus().connect(Service, prompt.path(), PromptInterface, QStringLiteral("Completed"), watch,
                  SLOT(onCompleted(bool, QDBusVariant)));
    QDBusMessage message = methodCall(prompt.path(), PromptInterface, QStringLiteral("Prompt"));
    // No window id: the keyring places its dialog itself.
    message << QString();
    // Prompt's reply carries nothing; success waits for the Completed signal. On failure the watch
    // is removed and the error passed on.
    send(
        message, [](const QDBusMessage&) {},
        [watch, onResult](const VaultResult& result) {
            watch->deleteLater();
            onResult(result);
        });
}

#include "secretservicevault.moc"
