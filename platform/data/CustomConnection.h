// The connection base: a component that connects to a source of data (the
// database engine's database) and keeps the data sets and other clients
// that use it. Connected goes through BeforeConnect, DoConnect and
// AfterConnect, or BeforeDisconnect, DoDisconnect and AfterDisconnect; the
// clients hear of both. Derived connections disconnect in their own
// destructors; the data sets hear of it going away through the component's
// free notification.
#pragma once

#include "platform/data/DataTypes.h"
#include "platform/rtl/Classes.h"

#include <functional>
#include <vector>

namespace data {

class TDataSet;
class TCustomConnection;

using TConnectionNotifyEvent = std::function<void(TCustomConnection& Sender)>;
// Told with true after the connection connected, with false before it
// disconnects.
using TConnectChangeEvent = std::function<void(TCustomConnection& Sender, bool Connecting)>;

class TCustomConnection : public rtl::TComponent {
public:
    TCustomConnection() = default;
    ~TCustomConnection() override;
    TCustomConnection(const TCustomConnection&) = delete;
    TCustomConnection& operator=(const TCustomConnection&) = delete;

    RTL_DECLARE_CLASS;

    virtual bool GetConnected() const { return false; }
    // While loading, only remembered until Loaded.
    void SetConnected(bool Value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    void BeginLoading() { loading_ = true; }
    bool Loading() const { return loading_; }
    virtual void Loaded();

    // A data set registers to be told of connecting and of the connection
    // going away (its Notification with opRemove); other clients only of
    // connecting. Registering again replaces the event.
    void RegisterClient(rtl::TComponent* Client, TConnectChangeEvent Event = {});
    void UnRegisterClient(rtl::TComponent* Client);
    int32_t DataSetCount() const { return static_cast<int32_t>(dataSets_.size()); }
    TDataSet* GetDataSet(int32_t Index) const; // EListError outside the list

    TConnectionNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

    void Notification(rtl::TComponent& AComponent, TOperation Operation) override;

protected:
    virtual void DoConnect() {}
    virtual void DoDisconnect() {}
    void SendConnectEvent(bool Connecting);

private:
    struct TClient {
        rtl::TComponent* Component;
        TConnectChangeEvent Event;
    };

    void DoEvent(const TConnectionNotifyEvent& Event) {
        if (Event) Event(*this);
    }

    std::vector<TClient> clients_;
    std::vector<TDataSet*> dataSets_;
    bool loading_ = false;
    bool streamedConnected_ = false;
};

} // namespace data
