// Static map objects: the pictures that stand on hexes because of their
// terrain (towns, installations), with an owner-coloured overlay where a base
// stands. The map window owns one group, builds it when it is attached to
// the map view and draws it every frame between the terrain and the pieces.
// Pictures come from a day and a night set and one set of overlays.
#pragma once

#include "tactics/map_object.h"

#include <memory>

namespace ov::tactics {

constexpr int TAC_OBJECT_MAX = 8192;

class GTacObject : public GMapObject
{
public:
    void Draw(ov::app::GDraw* draw, bool dim) override;
    void SetImageCellSize(int, int) override {}
    void SetOwner(int side);
    // False when the hex has no object picture (the object stays unplaced).
    bool Place(int index, int col, int row, int level);
    void CopyFrom(const GTacObject& other);
    int GetIndex() const { return index_; }
    void SetIndex(int i) { index_ = i; }
    int GetImageNumber() const { return imageNumber_; }
    int GetOwner() const { return owner_; }
    const ov::app::DrawPacket* GetOwnerPacket() const { return ownerPacket_.get(); }

private:
    int index_ = 0;
    int imageNumber_ = -1;
    std::unique_ptr<ov::app::DrawPacket> ownerPacket_;
    int owner_ = -1;
};

class GTacObjectGroup
{
public:
    GTacObjectGroup();
    virtual ~GTacObjectGroup();

    // Places an object on every hex whose land has an object value (columns
    // first); false, keeping the objects, when there is none.
    bool Build();
    void Clear() { count_ = 0; }
    // Stops at the group's 8,192 objects (false and a log line).
    bool Add(const GTacObject& object);
    bool AddAt(int col, int row, int level);
    GTacObject* FindAt(int col, int row);
    GTacObject* At(int i) { return (i >= 0 && i < count_) ? &objects_[size_t(i)] : nullptr; }
    int IndexOf(const GTacObject* object) const;
    // A non-member or a bad index changes nothing.
    void Remove(const GTacObject* object);
    void RemoveAt(int i);
    void RelocateAll();
    void DrawAll(ov::app::GDraw* draw, const uint8_t* hexFlags);
    int GetCount() const { return count_; }

private:
    std::unique_ptr<GTacObject[]> objects_;
    int count_ = 0;
};

// The object picture sets; the set follows the tactical screen's clock
// (before the day length: day set, after: night set).
void LoadObjectImages();
void ReleaseObjectImages();
ov::app::GImage* GetObjectImage(int n);
ov::app::GImage* GetObjectTopImage(int n);
// The clock the set choice reads: time value and the map's day length.
void SetObjectClock(int time, int dayLength);

}  // namespace ov::tactics
