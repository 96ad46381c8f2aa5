/* Temporary stand-in for the key-value list type until the string, option
 * and record helpers land; their header (with addKVPairs, removeKVPairs,
 * freeKVPairs, copyKVPairs) replaces this file. */
#ifndef TQ_STANDIN_KVPAIR_H
#define TQ_STANDIN_KVPAIR_H

struct keyValue {
    char *key;
    char *value;
};

struct KVPair {
    int numKVP;
    struct keyValue *array;
};

#endif
