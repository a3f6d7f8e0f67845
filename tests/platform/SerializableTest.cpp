/*
 * Checks the runtime class macros: a serial Leaf over a dynamic Base answers IsKindOf along its
 * base chain up to Serializable, and a registry built from Leaf alone finds it by name, creates it
 * and keeps its schema.
 */
#include "platform/Serializable.h"

#include <gtest/gtest.h>

namespace {
class Base : public Serializable {
    TVQ_DECLARE_DYNAMIC(Base)
};
class Leaf : public Base {
    TVQ_DECLARE_SERIAL(Leaf)
};
TVQ_IMPLEMENT_DYNAMIC(Base, Serializable)
TVQ_IMPLEMENT_SERIAL(Leaf, Base, 1)
}  // namespace

TEST(Serializable, KindOfFollowsTheBaseChain)
{
    Leaf leaf;
    EXPECT_TRUE(leaf.IsKindOf(RUNTIME_CLASS(Leaf)));
    EXPECT_TRUE(leaf.IsKindOf(RUNTIME_CLASS(Base)));
    EXPECT_TRUE(leaf.IsKindOf(&Serializable::classSerializable));
    Base base;
    EXPECT_FALSE(base.IsKindOf(RUNTIME_CLASS(Leaf)));
}

TEST(Serializable, RegistryFindsOnlyItsOwnClassesByName)
{
    ClassRegistry registry{RUNTIME_CLASS(Leaf)};
    EXPECT_EQ(registry.Find("Leaf"), RUNTIME_CLASS(Leaf));
    // Base was not given to the registry, so its name is not found even though Leaf derives from
    // it.
    EXPECT_EQ(registry.Find("Base"), nullptr);
    std::unique_ptr<Serializable> made(RUNTIME_CLASS(Leaf)->create());
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Leaf)));
    EXPECT_EQ(RUNTIME_CLASS(Leaf)->schema, 1);
}
