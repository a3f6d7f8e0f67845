/*
 * Exercises Archive, which stores and loads little-endian values, counted strings, counts and
 * graphs of registered Serializable objects over any QIODevice. store runs a writing callback
 * against an in-memory buffer and returns the bytes; load reads them back through a fresh archive
 * that is destroyed on return, and failureOf turns a thrown ArchiveException into its cause. In
 * the object stream a new class is introduced by FF FF, its schema and its name, and classes and
 * objects share one running index that back-references use. Owned reads hand the object over,
 * shared reads only point at it, and shared objects nobody claims stay with the archive until it
 * is destroyed.
 */
#include "platform/Archive.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace {

// Small storable classes: a node with a tag and a link to any shared object,
// and a leaf with a value.
class Item : public Serializable {
    // Declared dynamic only, not serial; a stream naming it is refused as a class that cannot be
    // created.
    TVQ_DECLARE_DYNAMIC(Item)
};

class Node : public Item {
    TVQ_DECLARE_SERIAL(Node)
public:
    int32_t tag = 0;
    Item* link = nullptr;  // not owned

    // The link goes through WriteObject, so the linked object is written in full the first time
    // and as a back-reference after that; loading takes it with ReadShared, leaving ownership to
    // whoever claims it.
    void Serialize(Archive& ar) override
    {
        if (ar.IsStoring()) {
            ar << tag;
            ar.WriteObject(link);
        } else {
            ar >> tag;
            link = ar.ReadShared<Item>(true);
        }
    }
};

class Leaf : public Item {
    TVQ_DECLARE_SERIAL(Leaf)
public:
    int32_t value = 0;

    void Serialize(Archive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
};

// The schema 1 given here is the 01 00 after FF FF in each class record; a record with schema 2 is
// refused.
TVQ_IMPLEMENT_DYNAMIC(Item, Serializable)
TVQ_IMPLEMENT_SERIAL(Node, Item, 1)
TVQ_IMPLEMENT_SERIAL(Leaf, Item, 1)

const ClassRegistry& registry()
{
    // Only Node and Leaf can be found by name; Item is not listed.
    static const ClassRegistry r{RUNTIME_CLASS(Node), RUNTIME_CLASS(Leaf)};
    return r;
}

using Bytes = QByteArray;

// Each int becomes one byte; char(v) keeps only its low eight bits.
Bytes bytes(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.append(char(v));
    return out;
}

Bytes store(const std::function<void(Archive&)>& write)
{
    Bytes data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Store, &registry());
    write(ar);
    return data;
}

// Reads with a fresh archive over the bytes; the archive is gone on return.
void load(Bytes data, const std::function<void(Archive&)>& read, const ClassRegistry& reg = registry())
{
    // data is a by-value copy, so the read-only buffer has its own bytes for the call.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Load, &reg);
    read(ar);
}

QString readString(const Bytes& data)
{
    QString s;
    load(data, [&](Archive& ar) { ar >> s; });
    return s;
}

// Returns the cause of the ArchiveException the read throws; if none is thrown it records a test
// failure and returns Generic, so Generic alone does not mean the read failed.
ArchiveException::Cause failureOf(const Bytes& data, const std::function<void(Archive&)>& read,
                                  const ClassRegistry& reg = registry())
{
    try {
        load(data, read, reg);
    } catch (const ArchiveException& e) {
        return e.cause();
    }
    ADD_FAILURE() << "no ArchiveException";
    return ArchiveException::Generic;
}

// The graph: two nodes that both link one leaf, then an owning list of leaves
// that lists the leaf again.
struct Graph {
    // Nodes are written first, so their links introduce the leaf before the leaf list names it
    // again.
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Leaf>> leaves;

    void Serialize(Archive& ar)
    {
        if (ar.IsStoring()) {
            ar.WriteList<Node>(nodes);
            ar.WriteList<Leaf>(leaves);
        } else {
            nodes = ar.ReadOwnedList<Node>();
            // Each leaf is read with ReadOwnedOrClaim, so the leaf already created for a node's
            // link is claimed from the archive rather than built again; RequireAllSharedClaimed
            // then throws if any shared object is still unowned.
            for (uint32_t n = ar.ReadCount(); n > 0; --n)
                leaves.push_back(ar.ReadOwnedOrClaim<Leaf>());
            ar.RequireAllSharedClaimed();
        }
    }
};

Graph makeGraph()
{
    Graph g;
    // One leaf with value 7, linked by two nodes tagged 0x11 and 0x22 but owned only by the leaf
    // list.
    g.leaves.push_back(std::make_unique<Leaf>());
    g.leaves[0]->value = 7;
    for (int32_t tag : {0x11, 0x22}) {
        g.nodes.push_back(std::make_unique<Node>());
        g.nodes.back()->tag = tag;
        g.nodes.back()->link = g.leaves[0].get();
    }
    return g;
}

// A new-class record: FF FF, schema 1, name length 4, then the name without a terminator.
const Bytes kNodeClass = bytes({0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00, 'N', 'o', 'd', 'e'});
const Bytes kLeafClass = bytes({0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00, 'L', 'e', 'a', 'f'});

// Indices: Node class 1, first node 2, Leaf class 3, leaf 4, second node 5.
// The parts a test may replace: the second node's class tag, its link, and
// the list of leaves.
struct GraphParts {
    // Class reference: index 1 (Node) with the 0x8000 flag set.
    Bytes secondClass = bytes({0x01, 0x80});
    // Back-reference to object 4, the leaf.
    Bytes secondLink = bytes({0x04, 0x00});
    // Count 1, then the leaf again by back-reference.
    Bytes leafList = bytes({0x01, 0x00, 0x04, 0x00});
};

Bytes graphBytes(const GraphParts& p = {})
{
    // Node count 2; the Node class and the first node with tag 0x11, whose link brings the Leaf
    // class and the leaf with value 7; the second node by class reference with tag 0x22 and its
    // link; finally the leaf list.
    return bytes({0x02, 0x00}) + kNodeClass + bytes({0x11, 0, 0, 0}) + kLeafClass + bytes({0x07, 0, 0, 0}) +
           p.secondClass + bytes({0x22, 0, 0, 0}) + p.secondLink + p.leafList;
}

// A string of exactly these UTF-16 units, lone surrogates included.
QString units(std::u16string_view s)
{
    // The units are copied as they are, with no UTF-16 check, so a lone surrogate such as D800
    // survives.
    return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

}  // namespace

TEST(Archive, GraphIsStoredExactlyAndReadsBackWithTheSharedObjectOnce)
{
    Graph g = makeGraph();
    const Bytes written = store([&](Archive& ar) { g.Serialize(ar); });
    EXPECT_EQ(written.toHex(' '), graphBytes().toHex(' '));

    Graph back;
    load(written, [&](Archive& ar) {
        back.Serialize(ar);
        EXPECT_TRUE(ar.AllSharedClaimed());
    });
    ASSERT_EQ(back.nodes.size(), 2u);
    ASSERT_EQ(back.leaves.size(), 1u);
    EXPECT_EQ(back.nodes[0]->tag, 0x11);
    EXPECT_EQ(back.nodes[1]->tag, 0x22);
    EXPECT_EQ(back.leaves[0]->value, 7);
    // Both links and the leaf list end at the one leaf read from the stream.
    EXPECT_EQ(back.nodes[0]->link, back.leaves[0].get());
    EXPECT_EQ(back.nodes[1]->link, back.leaves[0].get());
}

TEST(Archive, ObjectIsKnownBeforeItsRecordIsRead)
{
    Node self;
    self.link = &self;
    const Bytes written = store([&](Archive& ar) { ar.WriteObject(&self); });
    // The node holds index 2 as soon as its class record is read, so its own link is written as 02
    // 00 and resolves to itself while its Serialize runs.
    EXPECT_EQ(written, kNodeClass + bytes({0, 0, 0, 0, 0x02, 0x00}));
    load(written, [](Archive& ar) {
        auto node = ar.ReadOwned<Node>();
        EXPECT_EQ(node->link, node.get());
    });
}

TEST(Archive, SharedObjectsNobodyClaimsAreFreedWithTheArchive)
{
    // Only the nodes are read: the leaf stays in the archive's keeping.
    load(graphBytes(), [](Archive& ar) {
        auto nodes = ar.ReadOwnedList<Node>();
        EXPECT_FALSE(ar.AllSharedClaimed());
        try {
            ar.RequireAllSharedClaimed();
            ADD_FAILURE() << "unclaimed objects accepted";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), ArchiveException::Generic);
        }
    });
}

TEST(Archive, LargeIndicesUseTheDwordEscape)
{
    // Leaf class 1, leaves 2..0x7FFF, Node class 0x8000, nodes 0x8001 and 0x8002.
    std::vector<std::unique_ptr<Leaf>> leaves(0x7FFE);
    for (auto& leaf : leaves)
        leaf = std::make_unique<Leaf>();
    Node a, b;
    const Bytes written = store([&](Archive& ar) {
        for (auto& leaf : leaves)
            ar.WriteObject(leaf.get());
        ar.WriteObject(&a);
        ar.WriteObject(&b);
        ar.WriteObject(leaves[leaves.size() - 2].get());
        ar.WriteObject(leaves.back().get());
    });
    // Node b's class, then the two back-references (0x7FFE fits a WORD, 0x7FFF does not).
    const Bytes tail = bytes({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80, 0, 0, 0, 0, 0, 0,  //
                              0xFE, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00});
    // FF 7F escapes to a DWORD, so 00 80 00 80 is class 0x8000 with bit 31 as the class flag; b's
    // zero tag and null link follow; FE 7F is object 0x7FFE; then FF 7F and 0x00007FFF, since 7FFF
    // itself is the escape.
    EXPECT_EQ(written.right(tail.size()).toHex(' '), tail.toHex(' '));

    load(written, [&](Archive& ar) {
        std::vector<Leaf*> read;
        // The leaves are read shared and never claimed; the archive frees them when load returns.
        for (size_t i = 0; i < leaves.size(); ++i)
            read.push_back(ar.ReadShared<Leaf>());
        auto na = ar.ReadOwned<Node>();
        auto nb = ar.ReadOwned<Node>();
        EXPECT_EQ(ar.ReadShared<Leaf>(), read[read.size() - 2]);
        EXPECT_EQ(ar.ReadShared<Leaf>(), read.back());
    });
}

TEST(Archive, BadObjectStreamsRaiseTheirCause)
{
    // A back-reference to index 2, a Node, offered where a Leaf is expected.
    const Bytes aNode = bytes({0x02, 0x00});
    // A class record for Item, with FFFF as its schema.
    const Bytes dynamicClass = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 'I', 't', 'e', 'm'});
    struct Case {
        const char* what;
        Bytes data;
        ArchiveException::Cause cause;
    };
    const Bytes oneLeaf = bytes({0x01, 0x00});
    // With the indices of graphBytes: 6 is never assigned, 3 is a class, 2 is a node, 0 names
    // nothing, and 5 is still unassigned while the second node's class is read, since an object
    // takes its index after its class. The wrong-class new object comes with its whole node
    // record, so the class check rather than the end of data decides. The big count is FF FF then
    // 0x10000 nodes.
    const Case cases[] = {
        {"unknown class name", graphBytes().replace("Leaf", "Lead"), ArchiveException::BadClass},
        {"wrong schema", graphBytes().replace(kLeafClass, bytes({0xFF, 0xFF, 0x02, 0x00, 0x04, 0x00, 'L', 'e', 'a', 'f'})),
         ArchiveException::BadSchema},
        {"class name length 0", bytes({0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}), ArchiveException::BadClass},
        {"class name length 64", bytes({0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}) + Bytes(64, 'N'),
         ArchiveException::BadClass},
        {"class that cannot be created", bytes({0x01, 0x00}) + dynamicClass, ArchiveException::BadClass},
        {"back-reference to nothing", graphBytes({.secondLink = bytes({0x06, 0x00})}), ArchiveException::BadIndex},
        {"back-reference to a class", graphBytes({.secondLink = bytes({0x03, 0x00})}), ArchiveException::BadIndex},
        {"big back-reference to nothing", graphBytes({.secondLink = bytes({0xFF, 0x7F, 0x06, 0, 0, 0})}),
         ArchiveException::BadIndex},
        {"class reference to an object", graphBytes({.secondClass = bytes({0x02, 0x80})}), ArchiveException::BadIndex},
        {"class reference to nothing", graphBytes({.secondClass = bytes({0x00, 0x80})}), ArchiveException::BadIndex},
        {"big class reference to nothing", graphBytes({.secondClass = bytes({0xFF, 0x7F, 0x05, 0, 0, 0x80})}),
         ArchiveException::BadIndex},
        {"back-reference of the wrong class", graphBytes({.leafList = oneLeaf + aNode}), ArchiveException::BadClass},
        {"new object of the wrong class", graphBytes({.leafList = oneLeaf + bytes({0x01, 0x80, 0, 0, 0, 0, 0, 0})}),
         ArchiveException::BadClass},
        {"null where an object is required", graphBytes({.leafList = oneLeaf + bytes({0x00, 0x00})}),
         ArchiveException::Generic},
        {"null in the big form", graphBytes({.leafList = oneLeaf + bytes({0xFF, 0x7F, 0, 0, 0, 0})}),
         ArchiveException::Generic},
        {"an object claimed twice", graphBytes({.leafList = bytes({0x02, 0x00, 0x04, 0x00, 0x04, 0x00})}),
         ArchiveException::Generic},
        {"count larger than the data", graphBytes({.leafList = bytes({0x02, 0x00, 0x04, 0x00})}),
         ArchiveException::EndOfFile},
        {"big count larger than the data", graphBytes().replace(0, 2, bytes({0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})),
         ArchiveException::EndOfFile},
    };
    for (const Case& c : cases) {
        Graph g;
        // Each case reads into a fresh Graph.
        EXPECT_EQ(failureOf(c.data, [&](Archive& ar) { g.Serialize(ar); }), c.cause) << c.what;
    }
}

TEST(Archive, OwningSlotsRefuseReferencesToObjectsAlreadyOwned)
{
    // The second element of the node list is a back-reference to the first.
    Bytes data = bytes({0x02, 0x00}) + kNodeClass + bytes({0x11, 0, 0, 0, 0, 0, 0x02, 0x00});
    // An owning slot, in ReadOwnedList or through ReadOwnedOrClaim, refuses an object that is
    // already owned; only unclaimed shared objects can be claimed.
    EXPECT_EQ(failureOf(data, [](Archive& ar) { ar.ReadOwnedList<Node>(); }), ArchiveException::Generic);
    EXPECT_EQ(failureOf(data,
                        [](Archive& ar) {
                            ar.ReadCount();
                            auto first = ar.ReadOwnedOrClaim<Node>();
                            ar.ReadOwnedOrClaim<Node>();
                        }),
              ArchiveException::Generic);
    // A shared reference to an owned object is fine.
    load(data, [](Archive& ar) {
        ar.ReadCount();
        auto first = ar.ReadOwned<Node>();
        EXPECT_EQ(ar.ReadShared<Node>(), first.get());
    });
}

TEST(Archive, ClassMissingFromTheRegistryIsBad)
{
    // A registry without Leaf, so the graph's Leaf class record is refused.
    const ClassRegistry nodesOnly{RUNTIME_CLASS(Node)};
    Graph g;
    EXPECT_EQ(failureOf(graphBytes(), [&](Archive& ar) { g.Serialize(ar); }, nodesOnly), ArchiveException::BadClass);
}

TEST(Archive, EveryTruncationIsAnEndOfFile)
{
    const Bytes full = graphBytes();
    // Every proper prefix, from empty to one byte short, must fail with EndOfFile and no other
    // cause.
    for (qsizetype n = 0; n < full.size(); ++n) {
        Graph g;
        EXPECT_EQ(failureOf(full.left(n), [&](Archive& ar) { g.Serialize(ar); }), ArchiveException::EndOfFile)
            << "cut at " << n;
    }
}

TEST(Archive, NothingIsReadAfterAnObjectFailed)
{
    // The node's link 09 00 names an index not yet assigned; a complete, valid Node class record
    // follows it.
    Bytes data = kNodeClass + bytes({0x11, 0, 0, 0, 0x09, 0x00}) + kNodeClass;
    load(data, [](Archive& ar) {
        EXPECT_THROW(ar.ReadOwned<Node>(), ArchiveException);
        try {
            // The archive stays failed: this read throws Generic even though valid data follows.
            ar.ReadOwned<Node>();
            ADD_FAILURE() << "read after a failure";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), ArchiveException::Generic);
        }
    });
}

// Nodes each linking a new node, the last linking nothing.
Bytes nodeChain(int length)
{
    // The first node carries the full Node class record and tag 1; each further node is the
    // previous one's link, by class reference 01 80 and tag 1, so each one nests a read deeper;
    // the last link is null.
    Bytes data = kNodeClass + bytes({0x01, 0, 0, 0});
    for (int i = 1; i < length; ++i)
        data += bytes({0x01, 0x80, 0x01, 0, 0, 0});
    return data + bytes({0x00, 0x00});
}

TEST(Archive, NestingIsBoundedSoAFileCannotExhaustTheStack)
{
    // A chain of exactly kMaxNesting nodes loads, and following the links counts every one.
    load(nodeChain(Archive::kMaxNesting), [](Archive& ar) {
        auto head = ar.ReadOwned<Node>();
        int length = 0;
        for (const Item* n = head.get(); n; n = static_cast<const Node*>(n)->link)
            ++length;
        EXPECT_EQ(length, Archive::kMaxNesting);
    });
    // One more, and a chain that would overflow the stack, are refused.
    for (int length : {Archive::kMaxNesting + 1, 200000})
        EXPECT_EQ(failureOf(nodeChain(length), [](Archive& ar) { ar.ReadOwned<Node>(); }), ArchiveException::Generic)
            << length;
}

TEST(Archive, StringsAreWrittenWide)
{
    // Five characters: FF FE FF, length 05, then 76 00 for 'v' and so on.
    EXPECT_EQ(store([](Archive& ar) { ar << QString("v_Q-k"); }).toHex(' '),
              bytes({0xFF, 0xFE, 0xFF, 0x05, 0x76, 0x00, 0x5F, 0x00, 0x51, 0x00, 0x2D, 0x00, 0x6B, 0x00}).toHex(' '));

    // The marker and length, then the characters as UTF-16LE.
    const struct {
        QString text;
        Bytes head;
    } cases[] = {
        {"", bytes({0xFF, 0xFE, 0xFF, 0x00})},
        {QString(254, 'a'), bytes({0xFF, 0xFE, 0xFF, 0xFE})},
        {QString(255, 'a'), bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
        {QString(300, 'a'), bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01})},
        {QString(0xFFFD, 'a'), bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF})},
        {QString(0xFFFE, 'a'), bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {QString(0x10000, 'a'), bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
        {units(u"\u20AC\xD800x"), bytes({0xFF, 0xFE, 0xFF, 0x03})},
    };
    for (const auto& c : cases) {
        // Up to 254 the length fits the byte; FF escapes to a WORD, so 255 is FF FF 00 and 0xFFFD
        // is FF FD FF; FF FF escapes again to a DWORD, so 0xFFFE and 0x10000 take four more bytes.
        Bytes expected = c.head;
        // Every UTF-16 unit, a lone surrogate included, goes out as two bytes, low byte first.
        for (QChar ch : c.text)
            expected += bytes({ch.unicode() & 0xFF, ch.unicode() >> 8});
        const Bytes written = store([&](Archive& ar) { ar << c.text; });
        EXPECT_TRUE(written == expected) << c.text.size() << ": " << written.left(16).toHex(' ').toStdString();
        EXPECT_EQ(readString(written), c.text) << c.text.size();
    }
}

TEST(Archive, NarrowAndOtherStringFormsRead)
{
    const struct {
        Bytes data;
        QString text;
    } cases[] = {
        {bytes({0x03, 'A', 'B', 'C'}), "ABC"},
        {bytes({0x00}), ""},
        {bytes({0x04, 0x80, 0x9F, 0xE9, 0x81}), units(u"\u20AC\u0178\u00E9\u0081")},
        {bytes({0xFF, 0x03, 0x00, 'A', 'B', 'C'}), "ABC"},
        {bytes({0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00, 'A', 'B', 'C'}), "ABC"},
        {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0, 0, 0, 0, 0, 0, 0, 'A', 'B', 'C'}), "ABC"},
        {bytes({0x04, 'A', 'B', 0x00, 'C'}), "AB"},
        {bytes({0xFF, 0xFE, 0xFF, 0x03, 'A', 0, 0, 0, 'C', 0}), "A"},
        {bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00, 'A', 0, 'B', 0}), "AB"},
    };
    // Without the FF FE FF marker the text is narrow: a byte length, or FF with a WORD, FF FF FF
    // with a DWORD, or seven FF bytes with a 64-bit length. Narrow bytes above 0x7F are not read
    // as Latin-1 (0x80 becomes the euro sign, 0x81 stays U+0081), and in either width a zero unit
    // ends the text.
    for (const auto& c : cases)
        EXPECT_EQ(readString(c.data), c.text) << c.data.toHex(' ').toStdString();
}

TEST(Archive, BadStringLengthsAreRefused)
{
    const auto readInto = [](Archive& ar) {
        QString s;
        ar >> s;
    };
    // A 64-bit length beyond INT_MAX.
    EXPECT_EQ(failureOf(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0, 0, 0, 0}), readInto),
              ArchiveException::Generic);
    // Lengths that promise more than the data holds.
    EXPECT_EQ(failureOf(bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F}), readInto), ArchiveException::EndOfFile);
    // A wide length 2 needs four bytes but only three follow; above, FF FF FF then 0x7FFFFFFE
    // promises narrow bytes of which none are present.
    EXPECT_EQ(failureOf(bytes({0xFF, 0xFE, 0xFF, 0x02, 'A', 0, 'B'}), readInto), ArchiveException::EndOfFile);
    // A narrow length 5 with one byte.
    EXPECT_EQ(failureOf(bytes({0x05, 'A'}), readInto), ArchiveException::EndOfFile);
}

TEST(Archive, CountsUseAWordBelowFFFF)
{
    const struct {
        uint32_t count;
        Bytes data;
    } cases[] = {
        {0, bytes({0x00, 0x00})},
        {0xFFFE, bytes({0xFE, 0xFF})},
        {0xFFFF, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0x12345678, bytes({0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12})},
    };
    // FFFF is the escape: from it up, FF FF is followed by the count as a DWORD.
    for (const auto& c : cases) {
        const Bytes written = store([&](Archive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(written.toHex(' '), c.data.toHex(' '));
        // With 0 as the element size the count is not bounded by the remaining data: 0xFFFF and
        // 0x12345678 read back with nothing after them.
        load(written, [&](Archive& ar) { EXPECT_EQ(ar.ReadCount(0), c.count); });
    }
    // Elements of at least three bytes: two fit in six bytes, three do not.
    load(bytes({0x02, 0x00}) + Bytes(6, 'x'), [](Archive& ar) { EXPECT_EQ(ar.ReadCount(3), 2u); });
    EXPECT_EQ(failureOf(bytes({0x03, 0x00}) + Bytes(6, 'x'), [](Archive& ar) { ar.ReadCount(3); }),
              ArchiveException::EndOfFile);
}

TEST(Archive, PlainValuesAreLittleEndianAtTheirWidth)
{
    const Bytes written = store([](Archive& ar) {
        ar << uint8_t(0xAB) << int16_t(-2) << uint32_t(0x01020304) << int32_t(-2) << 1.0f << -2.5
           << uint64_t(0x0102030405060708ull);
        ar.WriteBool(true);
        ar.WriteBool(false);
        const char raw[3] = {'r', 'a', 'w'};
        ar.WriteRaw(raw, 3);
    });
    // -2 as int16 is FE FF; 1.0f is 00 00 80 3F; -2.5 as a double ends 04 C0; each bool takes one
    // byte; raw bytes are copied unchanged.
    EXPECT_EQ(written.toHex(' '), bytes({0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,
                                         0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x04, 0xC0,
                                         8, 7, 6, 5, 4, 3, 2, 1, 0x01, 0x00, 'r', 'a', 'w'})
                                      .toHex(' '));
    // The appended 05 is read last as a bool; after it nothing remains.
    load(written + bytes({0x05}), [](Archive& ar) {
        uint8_t u8;
        int16_t i16;
        uint32_t u32;
        int32_t i32;
        float f;
        double d;
        uint64_t u64;
        ar >> u8 >> i16 >> u32 >> i32 >> f >> d >> u64;
        EXPECT_EQ(u8, 0xAB);
        EXPECT_EQ(i16, -2);
        EXPECT_EQ(u32, 0x01020304u);
        EXPECT_EQ(i32, -2);
        EXPECT_EQ(f, 1.0f);
        EXPECT_EQ(d, -2.5);
        EXPECT_EQ(u64, 0x0102030405060708ull);
        EXPECT_TRUE(ar.ReadBool());
        EXPECT_FALSE(ar.ReadBool());
        char raw[3];
        ar.ReadRaw(raw, 3);
        EXPECT_EQ(Bytes(raw, 3), "raw");
        EXPECT_TRUE(ar.ReadBool());  // any non-zero byte
        EXPECT_EQ(ar.BytesRemaining(), 0u);
    });
}

TEST(Archive, WrongDirectionIsRefused)
{
    // A loading archive refuses writes with ReadOnly, object writes included; a storing one
    // refuses reads with WriteOnly.
    load(bytes({0x01}), [](Archive& ar) {
        try {
            ar << uint8_t(1);
            ADD_FAILURE() << "wrote to a loading archive";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), ArchiveException::ReadOnly);
        }
        EXPECT_THROW(ar.WriteObject(nullptr), ArchiveException);
    });
    store([](Archive& ar) {
        try {
            uint8_t b;
            ar >> b;
            ADD_FAILURE() << "read from a storing archive";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), ArchiveException::WriteOnly);
        }
        EXPECT_THROW(ar.ReadShared<Node>(true), ArchiveException);
    });
}

TEST(Archive, FilesWorkLikeMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("graph.bin");
    Graph g = makeGraph();
    {
        // Commit runs while the archive still exists, and the committed file already holds exactly
        // the graph bytes.
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        Archive ar(&file, Archive::Store, &registry());
        g.Serialize(ar);
        ASSERT_TRUE(file.commit());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), graphBytes());
    // readAll left the position at the end, so the file is rewound before the archive reads it.
    file.seek(0);
    Archive ar(&file, Archive::Load, &registry());
    Graph back;
    back.Serialize(ar);
    EXPECT_EQ(back.nodes[1]->link, back.leaves[0].get());
    // The read consumed the file to its end.
    EXPECT_EQ(ar.BytesRemaining(), 0u);
}

TEST(Archive, ContextComesFromTheDocument)
{
    struct Doc : ArchiveDocument {
        // The document supplies the format version and the player-export flag the archive reports.
        uint32_t GetFormatVersion() const override { return 3; }
        bool IsPlayerExport() const override { return true; }
    } doc;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Archive with(&buffer, Archive::Store, &registry(), &doc);
    EXPECT_EQ(with.GetDocument(), &doc);
    EXPECT_EQ(with.GetFormatVersion(), 3u);
    EXPECT_TRUE(with.IsPlayerExport());
    // With no document the archive reports version 7 and no player export.
    Archive without(&buffer, Archive::Store, &registry());
    EXPECT_EQ(without.GetFormatVersion(), 7u);
    EXPECT_FALSE(without.IsPlayerExport());
}
