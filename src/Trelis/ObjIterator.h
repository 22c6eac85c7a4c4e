// Iterator over the direct children of a composite, in child order.
// Made by CXMLComposite::CreateIterator; hand it back with DeleteIterator.
#pragma once

template <class Item>
class ObjIterator {
public:
    virtual ~ObjIterator() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool IsDone() const = 0;
    // The current child; null when IsDone().
    virtual Item CurrentItem() const = 0;
};
