#include "CustomConnection.h"

#include "DataSet.h"

#include <algorithm>

namespace data {

TCustomConnection::~TCustomConnection() {
    std::vector<TDataSet*> dataSets;
    dataSets.swap(dataSets_);
    clients_.clear();
    for (TDataSet* dataSet : dataSets)
        dataSet->Notification(*this, opRemove);
}

rtl::TPersistentClass TCustomConnection::StaticClass() {
    return rtl::DefineClass<TCustomConnection, rtl::TComponent>("TCustomConnection");
}

void TCustomConnection::SetConnected(bool Value) {
    if (loading_) {
        streamedConnected_ = Value;
        return;
    }
    if (Value == GetConnected()) return;
    if (Value) {
        DoEvent(BeforeConnect);
        DoConnect();
        SendConnectEvent(true);
        DoEvent(AfterConnect);
    } else {
        DoEvent(BeforeDisconnect);
        SendConnectEvent(false);
        DoDisconnect();
        DoEvent(AfterDisconnect);
    }
}

void TCustomConnection::Loaded() {
    loading_ = false;
    if (streamedConnected_) SetConnected(true);
}

void TCustomConnection::RegisterClient(rtl::TComponent* Client, TConnectChangeEvent Event) {
    auto it = std::find_if(clients_.begin(), clients_.end(),
                           [&](const TClient& c) { return c.Component == Client; });
    if (it != clients_.end()) {
        it->Event = std::move(Event);
        return;
    }
    clients_.push_back({Client, std::move(Event)});
    if (auto* dataSet = dynamic_cast<TDataSet*>(Client)) dataSets_.push_back(dataSet);
}

void TCustomConnection::UnRegisterClient(rtl::TComponent* Client) {
    std::erase_if(clients_, [&](const TClient& c) { return c.Component == Client; });
    std::erase(dataSets_, Client);
}

TDataSet* TCustomConnection::GetDataSet(int32_t Index) const {
    if (Index < 0 || Index >= DataSetCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return dataSets_[static_cast<size_t>(Index)];
}

void TCustomConnection::SendConnectEvent(bool Connecting) {
    std::vector<TClient> clients = clients_;
    for (const TClient& client : clients)
        if (client.Event) client.Event(*this, Connecting);
}

} // namespace data
