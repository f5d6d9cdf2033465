/*
 * Switches a connection on and off and tells its registered clients. SetConnected drives the
 * sequence around the derived DoConnect and DoDisconnect. Clients live in one list with their
 * events, and those that are data sets also in a second one, which RegisterClient,
 * UnRegisterClient and Notification keep in step.
 */
#include "CustomConnection.h"

#include "DataSet.h"

#include <algorithm>

namespace data {

// The data sets hear of the connection going away through the component's
// free notification, once this part of the object is gone.
TCustomConnection::~TCustomConnection() = default;

RTL_DEFINE_CLASS(TCustomConnection, rtl::TComponent);

void TCustomConnection::SetConnected(bool Value) {
    if (loading_) {
        streamedConnected_ = Value;
        return;
    }
    // Setting the present state again fires no events.
    if (Value == GetConnected()) return;
    if (Value) {
        DoEvent(BeforeConnect);
        DoConnect();
        SendConnectEvent(true);
        DoEvent(AfterConnect);
    } else {
        DoEvent(BeforeDisconnect);
        // Clients are told before DoDisconnect, while the connection still works; on connecting
        // they are told only after DoConnect has returned.
        SendConnectEvent(false);
        DoDisconnect();
        DoEvent(AfterDisconnect);
    }
}

void TCustomConnection::Loaded() {
    // Cleared first, since SetConnected would otherwise just store the value again.
    loading_ = false;
    if (streamedConnected_) SetConnected(true);
}

void TCustomConnection::RegisterClient(rtl::TComponent* Client, TConnectChangeEvent Event) {
    auto it = std::find_if(clients_.begin(), clients_.end(),
                           [&](const TClient& c) { return c.Component == Client; });
    // A known client gets only its event replaced, so it is never listed twice and free
    // notification is requested once.
    if (it != clients_.end()) {
        it->Event = std::move(Event);
        return;
    }
    clients_.push_back({Client, std::move(Event)});
    if (auto* dataSet = dynamic_cast<TDataSet*>(Client)) {
        dataSets_.push_back(dataSet);
        FreeNotification(dataSet);
    }
}

void TCustomConnection::UnRegisterClient(rtl::TComponent* Client) {
    std::erase_if(clients_, [&](const TClient& c) { return c.Component == Client; });
    // Only data sets asked for free notification, so only for them is it withdrawn.
    if (std::erase(dataSets_, Client) > 0) RemoveFreeNotification(Client);
}

void TCustomConnection::Notification(rtl::TComponent& AComponent, TOperation Operation) {
    // A data set that goes away first leaves no stale client behind.
    if (Operation != opRemove) return;
    std::erase_if(clients_, [&](const TClient& c) { return c.Component == &AComponent; });
    std::erase(dataSets_, &AComponent);
}

TDataSet* TCustomConnection::GetDataSet(int32_t Index) const {
    if (Index < 0 || Index >= DataSetCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return dataSets_[static_cast<size_t>(Index)];
}

void TCustomConnection::SendConnectEvent(bool Connecting) {
    // Walks a copy, because an event may register or unregister clients and so change clients_
    // during the loop.
    std::vector<TClient> clients = clients_;
    for (const TClient& client : clients)
        if (client.Event) client.Event(*this, Connecting);
}

} // namespace data
