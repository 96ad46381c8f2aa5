/* The peripheral queue keywords: service partitions, the network, GPU and
 * VAK requirement strings with the CPU frequency, the extendable run
 * limit, the virtual-machine defragmentation keywords, and the resource
 * connector, planning, data transfer and container keywords. */
#ifndef TVQ_QKPERIPH_H
#define TVQ_QKPERIPH_H

/* Switches of the program that loads the configuration; the library only
 * reads them and they stay 0 unless that program sets them.  The first
 * allows GPU_REQ at all (the new GPU requirement syntax), the second the
 * extended items of that syntax. */
extern int enableGPUCompactUsage;
extern int enableNewGPUSynatxEnh;

/* qAttrib bits: the kind of service partition a queue is (every queue is
 * exactly one of them). */
#define QUEUE_ATTR_BATCH_PARTITION 0x4000000
#define QUEUE_ATTR_ONLINE_PARTITION 0x8000000

/* lendBorrowFlags bits. */
#define QUEUE_LEND_HOSTS 0x1
#define QUEUE_BORROW_HOSTS 0x2

/* qAttribExt bits. */
#define QUEUE_ATTR2_IGNORE_MACHINE_TTL 0x4
#define QUEUE_ATTR2_HOST_DEFRAG 0x8
#define QUEUE_ATTR2_DATA_TRANSFER 0x10
#define QUEUE_ATTR2_PLAN_ON 0x100
#define QUEUE_ATTR2_PLAN_OFF 0x200
#define QUEUE_ATTR2_RC_DEMAND_POLICY 0x400

/* ZQ_HOST_DEFRAG_ORDER_BY values; the defragmentation fields hold -2 when
 * their keyword was not given and -1 when it was refused. */
#define ZQ_ORDER_BY_VMSIZE 1
#define ZQ_ORDER_BY_FREEMEM 2

#endif
