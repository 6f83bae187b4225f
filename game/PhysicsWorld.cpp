#include "game/PhysicsWorld.h"

PhysicsWorld::~PhysicsWorld()
{
    if (!world)
        return;
    for (int i = world->getNumCollisionObjects() - 1; i >= 0; --i)
        world->removeCollisionObject(world->getCollisionObjectArray()[i]);
}

void PhysicsWorld::Create(std::unique_ptr<btIDebugDraw> drawer, ContactLists& contacts)
{
    configuration = std::make_unique<btDefaultCollisionConfiguration>(btDefaultCollisionConstructionInfo());
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    debugDrawer = std::move(drawer);
    if (debugDrawer)
        debugDrawer->setDebugMode(btIDebugDraw::DBG_DrawWireframe);
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(btVector3(0, -kGravity, 0));
    world->setDebugDrawer(debugDrawer.get());
    // The callback reaches the contact lists through the world's user pointer, so each
    // simulation's world fills its own lists.
    world->setInternalTickCallback(CollectContacts, &contacts, false);
}

void CollectContacts(btDynamicsWorld* world, btScalar)
{
    ContactLists& contacts = *static_cast<ContactLists*>(world->getWorldUserInfo());
    // Emptying the lists rather than the maps keeps their storage from tick to tick; an object
    // that touches nothing any more is left with an empty list.
    for (auto& entry : contacts.manifolds)
        entry.second.clear();
    for (auto& entry : contacts.points)
        entry.second.clear();
    btDispatcher& dispatcher = *world->getDispatcher();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        contacts.manifolds[a].push_back(manifold);
        contacts.manifolds[b].push_back(manifold);
        std::vector<btManifoldPoint*>& pointsA = contacts.points[a];
        for (int j = 0; j < manifold->getNumContacts(); ++j) {
            btManifoldPoint* point = &manifold->getContactPoint(j);
            pointsA.push_back(point);
            contacts.points[b].push_back(point);
        }
    }
}
